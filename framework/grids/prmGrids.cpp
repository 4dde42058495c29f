// Cells, rows, the column-class registry and the row store.

#include "framework/grids/prmGrids.h"

#include "base/commons/kvDON.h"
#include "framework/database/kvHelpers.h"
#include "framework/params/pmpUtils.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

// --- draw information ---------------------------------------------------------------------

namespace prmGrids {

// Stores a grid's rows and cells sparsely and converts cell values to and from text. TprmRows owns
// the row objects in creation order, while FRowsIndex maps a position to its row and holds nullptr
// where nothing was written, so row operations move index entries and not the objects. They must
// keep FRowIndex, the index and FRowCount in step, and clear the columns' active cells before
// freeing the rows that hold them. A changed cell repaints through its column's grid and then
// tells the column. Column classes register at load time in one shared list.
void IncludeState(TCellDrawStates& States, bool Condition, TCellDrawState State) {
    if (Condition && State >= 0 && State <= 15) States.Include(State);
}

void ExcludeState(TCellDrawStates& States, bool Condition, TCellDrawState State) {
    if (Condition && State >= 0 && State <= 15) States.Exclude(State);
}

} // namespace prmGrids

Integer TGridCellDrawInfo::ScaleValue(Integer V) const {
    if (ScaleFactor == 0) return V;
    const Int64 factor = std::lround(static_cast<double>(ScaleFactor) * 100);
    return static_cast<Integer>(std::llround(static_cast<double>(static_cast<Int64>(V) * factor) / 100.0));
}

// --- TprmGridCell -------------------------------------------------------------------------

TprmGridCell::TprmGridCell(TprmRow* ARow) : TkvrValueNode(ARow) {}

// InitNode is called from here and not from the constructor, where a virtual call would not reach
// the descendant's version.
void TprmGridCell::Created() {
    TkvrValueNode::Created();
    FFontColor = clNone;
    InitNode();
}

TprmGridCell* TprmGridCell::Next() const {
    return static_cast<TprmGridCell*>(TkvrNode::Next());
}

TprmGridCell* TprmGridCell::Prior() const {
    return static_cast<TprmGridCell*>(TkvrNode::Prior());
}

// The grid is found through the column, not the row, so a cell without a column has no grid and
// its Invalidate does nothing.
TprmCustomGrid* TprmGridCell::Grid() const {
    return FCellCol == nullptr ? nullptr : FCellCol->Grid();
}

TprmRow* TprmGridCell::CellRow() const {
    return dynamic_cast<TprmRow*>(TkvrNode::Nodes());
}

Integer TprmGridCell::Col() const {
    return FCellCol == nullptr ? -1 : FCellCol->GetIndex();
}

Integer TprmGridCell::ColIndex() const {
    return FCellCol == nullptr ? -1 : FCellCol->VisibleIndex();
}

Integer TprmGridCell::Row() const {
    const TprmRow* row = CellRow();
    return row == nullptr ? -1 : static_cast<Integer>(row->RowIndex());
}

bool TprmGridCell::GetAsBoolean() const {
    return rtl::StrToBoolDef(GetAsString(), false);
}

Currency TprmGridCell::GetAsCurrency() const {
    return rtl::StrToCurrDef(GetAsString(), Currency());
}

TDateTime TprmGridCell::GetAsDateTime() const {
    return kvHelpers::udtStrToDate(GetAsString(), false);
}

double TprmGridCell::GetAsDouble() const {
    return rtl::StrToFloatDef(GetAsString(), 0);
}

Integer TprmGridCell::GetAsInteger() const {
    return rtl::StrToIntDef(GetAsString(), 0);
}

Variant TprmGridCell::GetAsVariant() const {
    return Variant(GetAsString());
}

void TprmGridCell::SetAsBoolean(bool Value) {
    SetAsString(rtl::BoolToStr(Value, true));
}

void TprmGridCell::SetAsInt64(Int64 Value) {
    // A value that fits goes through the virtual SetAsInteger, so a descendant's override takes
    // effect; 3000000000 does not fit and is written as text.
    if (Value >= std::numeric_limits<Integer>::min() && Value <= std::numeric_limits<Integer>::max())
        SetAsInteger(static_cast<Integer>(Value));
    else
        SetNumberText(std::to_string(Value), Value < 0);
}

void TprmGridCell::SetAsData64(Int64 Value) {
    // Checked before the cast, since narrowing would turn the id into another one: 4294967297
    // would become 1.
    if (Value < std::numeric_limits<Integer>::min() || Value > std::numeric_limits<Integer>::max())
        throw Exception("Cannot keep the id " + std::to_string(Value) + " in a " + ClassName() +
                        ": its ids have 32 bits");
    SetAsData(static_cast<Integer>(Value));
}

// The number setters end here: in an absolute column -25 is stored as the text 25, elsewhere the
// sign stays.
void TprmGridCell::SetNumberText(std::string Text, bool Negative) {
    // The absolute value is the text without its sign, which also holds for
    // the smallest value of a type, whose negation would overflow.
    if (Negative && IsAbsolute() && !Text.empty() && Text.front() == '-') Text.erase(0, 1);
    SetAsString(Text);
}

void TprmGridCell::SetAsCurrency(Currency Value) {
    SetNumberText(rtl::CurrToStr(Value), Value < Currency());
}

void TprmGridCell::SetAsDateTime(TDateTime Value) {
    SetAsString(rtl::DateTimeToStr(Value));
}

void TprmGridCell::SetAsDouble(double Value) {
    SetNumberText(rtl::FloatToStr(Value), Value < 0);
}

void TprmGridCell::SetAsInteger(Integer Value) {
    SetNumberText(rtl::IntToStr(Value), Value < 0);
}

void TprmGridCell::SetAsString(const std::string& Value) {
    // The base keeps no text and just reports the change; as its own text is empty, a non-empty
    // value counts as one each time. Descendants that store a value do so in their override.
    if (Value != GetAsString()) DoValueChanged();
}

void TprmGridCell::SetAsVariant(const Variant& Value) {
    SetAsString(Value.AsString());
}

void TprmGridCell::DoValueChanged() {
    Invalidate();
    if (FCellCol != nullptr) FCellCol->DoCellChanged(this);
}

bool TprmGridCell::UseRightToLeftAlignment() const {
    return FCellCol != nullptr && FCellCol->UseRightToLeftAlignment();
}

std::string TprmGridCell::DisplayText() const {
    // The mask counts UTF-16 units, not bytes: an Arabic word of 5 letters takes 10 bytes in UTF-8
    // but shows 5 stars.
    if (FCellCol != nullptr && FCellCol->IsPassword()) return std::string(rtl::Utf16Length(GetAsString()), '*');
    return GetAsString();
}

namespace {

constexpr std::string_view EnDash = "\xE2\x80\x93";

// The byte offset of the first en dash outside double-quoted stretches.
size_t CodeSeparator(std::string_view Text) {
    // Going byte by byte works because neither a quote nor the whole dash sequence can occur
    // inside another UTF-8 character. In "a–b" – c the first dash is passed over as quoted and the
    // second is found.
    bool quoted = false;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == '"')
            quoted = !quoted;
        else if (!quoted && Text.compare(i, EnDash.size(), EnDash) == 0)
            return i;
    }
    return std::string_view::npos;
}

} // namespace

// Works on the display text, so in a password column it sees stars and finds no code. From 101 –
// Cash it gives 101, and GetNamePart gives Cash.
std::string TprmGridCell::GetCodePart() const {
    const std::string text = DisplayText();
    const size_t at = CodeSeparator(text);
    return at == std::string::npos ? std::string() : rtl::Trim(std::string_view(text).substr(0, at));
}

std::string TprmGridCell::GetNamePart() const {
    const std::string text = DisplayText();
    const size_t at = CodeSeparator(text);
    return at == std::string::npos ? text : rtl::Trim(std::string_view(text).substr(at + EnDash.size()));
}

std::string TprmGridCell::FormatText() const {
    return FCellCol == nullptr ? std::string() : FCellCol->FormatText();
}

bool TprmGridCell::IsAbsolute() const {
    return FCellCol != nullptr && FCellCol->IsAbsolute();
}

void TprmGridCell::Clear() {
    DoClear();
    Invalidate();
}

void TprmGridCell::Invalidate() {
    if (TprmCustomGrid* grid = Grid()) grid->DoInvalidate(this);
}

void TprmGridCell::CopyCell(const TprmGridCell* Source) {
    if (Source == nullptr) {
        SetAsString({});
        SetAsData(0);
        return;
    }
    SetAsString(Source->GetAsString());
    SetAsData64(Source->GetAsData64());
    DoCopyCell(Source);
}

std::unique_ptr<TDON_Value> TprmGridCell::CreateJsonValue() const {
    return rtl::New<TDON_String>(nullptr, GetAsString());
}

// --- TprmRow / TprmRows -------------------------------------------------------------------

TprmRow::TprmRow(TprmRows* ARows) : TkvrRowNode(ARows) {}

TprmRow::~TprmRow() {
    FData = nullptr; // never owned
}

TprmGridCell* TprmRow::First() const {
    return static_cast<TprmGridCell*>(TkvrNode::First());
}

TprmGridCell* TprmRow::Last() const {
    return static_cast<TprmGridCell*>(TkvrNode::Last());
}

TprmRow* TprmRow::Next() const {
    return static_cast<TprmRow*>(TkvrNode::Next());
}

TprmRow* TprmRow::Prior() const {
    return static_cast<TprmRow*>(TkvrNode::Prior());
}

TprmRows* TprmRow::Rows() const {
    return static_cast<TprmRows*>(TkvrNode::Nodes());
}

// Asks each cell's column for its present position, so after columns are reordered the same index
// can give another cell; FindOf is tied to the column object and is not affected.
TprmGridCell* TprmRow::Find(Integer ColumnIndex) const {
    for (TprmGridCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (cell->Col() == ColumnIndex) return cell;
    return nullptr;
}

TprmGridCell* TprmRow::FindOf(const TprmCustomColumn* Column) const {
    if (Column == nullptr) return nullptr;
    for (TprmGridCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (cell->CellCol() == Column) return cell;
    return nullptr;
}

TprmGridCell* TprmRow::GetCellByIndex(Integer I) const {
    return static_cast<TprmGridCell*>(GetByIndex(I));
}

bool TprmRow::IsEmpty() const {
    for (const TprmGridCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (!cell->IsEmpty()) return false;
    return true;
}

TprmRow* TprmRows::Add() {
    return kvrLists::NewIn<TprmRow>(this);
}

TprmRow* TprmRows::First() const {
    return static_cast<TprmRow*>(TkvrNode::First());
}

TprmRow* TprmRows::Last() const {
    return static_cast<TprmRow*>(TkvrNode::Last());
}

// --- column classes -------------------------------------------------------------------------

namespace prmGrids {

namespace {

// A local static is made on first use, so registrars of other units that run earlier during
// start-up still find a ready list.
std::vector<TprmColumnClass>& ColumnClasses() {
    static std::vector<TprmColumnClass> classes;
    return classes;
}

TRegisterNoIconHook& NoIconHook() {
    static TRegisterNoIconHook hook;
    return hook;
}

} // namespace

const std::vector<TprmColumnClass>& prmColumnClasses() {
    return ColumnClasses();
}

void RegisterColumnGrid(const std::vector<TprmColumnClass>& Classes) {
    auto& classes = ColumnClasses();
    for (const TprmColumnClass& columnClass : Classes) {
        // Compared by type, not by name, so registering a class again neither lists it twice nor
        // tells the hook twice.
        const bool known = std::any_of(classes.begin(), classes.end(),
                                       [&](const TprmColumnClass& c) { return c.Type == columnClass.Type; });
        if (known) continue;
        classes.push_back(columnClass);
        TClassRegistry<TprmCustomColumn>::Instance().Register(columnClass.Name, columnClass.Make);
        SafeRegisterNoIcon({columnClass});
    }
}

void SetRegisterNoIconHook(TRegisterNoIconHook Hook) {
    NoIconHook() = std::move(Hook);
}

void SafeRegisterNoIcon(const std::vector<TprmColumnClass>& Classes) {
    if (NoIconHook()) NoIconHook()(Classes);
}

const TprmColumnClass* FindColumnGridClass(std::string_view Name) {
    for (const TprmColumnClass& columnClass : ColumnClasses())
        if (rtl::SameText(columnClass.Name, Name)) return &columnClass;
    return nullptr;
}

namespace {
struct TColumnClassesRegistrar {
    TColumnClassesRegistrar() { RegisterColumnGrid({ColumnClassOf<TprmStdColumn>(), ColumnClassOf<TprmDrawColumn>()}); }
} columnClassesRegistrar;
} // namespace

} // namespace prmGrids

// --- TprmColumns --------------------------------------------------------------------------

TprmColumns::TprmColumns(TprmCustomGrid* AGrid) : FGrid(AGrid) {
    SetItemClass([] { return std::make_unique<TprmColumn>(); });
}

void TprmColumns::Created() {
    TWrapItems::Created();
    // Made here and not in the constructor, so that a descendant's DoCreateRows is the one called.
    FGridRows = DoCreateRows();
}

TprmColumns::~TprmColumns() {
    // The order matters: the grid is cut off first so that nothing below calls into it, then the
    // columns let go of their active cells, and after that the rows that own those cells are
    // freed.
    FGrid = nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        Column(i)->SetActiveCell(nullptr);
        // The list that frees them below is no longer this class.
        Column(i)->FColumns = nullptr;
    }
    FGridRows.reset();
    FRowsIndex.clear();
    FRowCount = 0;
}

std::unique_ptr<TprmRows> TprmColumns::DoCreateRows() {
    return rtl::New<TprmRows>(nullptr);
}

TprmCustomColumn* TprmColumns::Column(Integer Index) const {
    return static_cast<TprmCustomColumn*>(GetItem(Index));
}

bool TprmColumns::Designing() const {
    return FGrid != nullptr && FGrid->ComponentState().Contains(csDesigning);
}

Integer TprmColumns::ActivePosition() const {
    return FGrid == nullptr ? -1 : FGrid->ActiveRow();
}

Integer TprmColumns::CursorPosition() const {
    return FGrid == nullptr ? -1 : FGrid->CurRow();
}

void TprmColumns::Repaint() {
    if (FGrid != nullptr && !FGrid->IsUpdating()) FGrid->DoInvalidate();
}

TprmRow* TprmColumns::GetRows(Integer Row) const {
    // The bound is the index's length, not the row count; the entries between the two hold
    // nullptr, so a position there also reads as a missing row.
    if (Designing() || Row < 0 || Row >= IndexLength()) return nullptr;
    return FRowsIndex[static_cast<size_t>(Row)];
}

TprmGridCell* TprmColumns::GetCells(Integer Row, Integer Col) const {
    const TprmRow* row = GetRows(Row);
    if (row == nullptr || Col < 0 || Col >= Count()) return nullptr;
    return row->FindOf(Column(Col));
}

TprmRow* TprmColumns::GetForceRows(Integer Row) {
    TprmRow* row = GetRows(Row);
    if (row == nullptr) {
        // Leaves 1000 spare entries so that filling row after row seldom resizes: row 0 in an
        // empty index makes the length 1001, and row 1001 is the next to grow it, to 2002.
        if (Row >= IndexLength()) FRowsIndex.resize(static_cast<size_t>(Row) + 1001, nullptr);
        row = FGridRows->Add();
        row->FRowIndex = Row;
        FRowsIndex[static_cast<size_t>(Row)] = row;
        if (FGrid != nullptr) FGrid->DoInvalidate(Row, garIndicator);
    }
    // The count is one past the furthest used row: writing row 5 first makes it 6, with rows 0 to
    // 4 still without objects.
    if (Row >= FRowCount) {
        FRowCount = Row + 1;
        if (FGrid != nullptr && !FGrid->IsUpdating()) FGrid->DoInvalidate(FGrid->RowCountRect());
    }
    return row;
}

TprmGridCell* TprmColumns::GetForceCells(Integer Row, Integer Col) {
    if (Designing() || Row < 0 || Col < 0 || Col >= Count()) return nullptr;
    TprmRow* row = GetForceRows(Row);
    TprmCustomColumn* column = Column(Col);
    if (TprmGridCell* cell = row->FindOf(column)) return cell;
    return column->CreateCell(row);
}

TprmGridCell* TprmColumns::GetForceCellsInPass(Integer Row, Integer Col, bool& Fresh) {
    // Column 0 opens the pass. If the row had no object then, Fresh stays true and each column's
    // cell is created without searching the cells made so far, a search that would lengthen with
    // every column. This relies on the caller visiting each column once per pass; a second visit
    // would add a second cell.
    if (Col == 0) Fresh = GetRows(Row) == nullptr;
    if (!Fresh || Designing() || Row < 0 || Col < 0 || Col >= Count()) return GetForceCells(Row, Col);
    return Column(Col)->CreateCell(GetForceRows(Row));
}

bool TprmColumns::GetIsEmpty(Integer Row) const {
    const TprmRow* row = GetRows(Row);
    return row == nullptr || row->IsEmpty();
}

bool TprmColumns::GetIsLocked(Integer Row) const {
    const TprmRow* row = GetRows(Row);
    return row != nullptr && row->Locked();
}

TObject* TprmColumns::GetRowsData(Integer Row) const {
    const TprmRow* row = GetRows(Row);
    return row == nullptr ? nullptr : row->Data();
}

Int64 TprmColumns::GetRowsTag(Integer Row) const {
    const TprmRow* row = GetRows(Row);
    return row == nullptr ? 0 : row->Tag();
}

Integer TprmColumns::GetRowsNumber(Integer Row) const {
    const TprmRow* row = GetRows(Row);
    return row == nullptr ? 0 : row->Number();
}

TColor TprmColumns::GetRowsFontColor(Integer Row) const {
    const TprmRow* row = GetRows(Row);
    return row == nullptr ? clNone : row->FontColor();
}

// --- active and cursor rows

TprmRow* TprmColumns::ActiveGridRow() const {
    // A missing row gives nullptr, on which the getters below answer their empty value and the
    // setters do nothing; none of them makes the row.
    return GetRows(ActivePosition());
}

std::string TprmColumns::ActiveName() const {
    const TprmRow* row = ActiveGridRow();
    return row == nullptr ? std::string() : row->Name();
}

void TprmColumns::SetActiveName(const std::string& Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetName(Value);
}

Int64 TprmColumns::ActiveTag() const {
    const TprmRow* row = ActiveGridRow();
    return row == nullptr ? 0 : row->Tag();
}

void TprmColumns::SetActiveTag(Int64 Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetTag(Value);
}

bool TprmColumns::ActiveLocked() const {
    const TprmRow* row = ActiveGridRow();
    return row != nullptr && row->Locked();
}

void TprmColumns::SetActiveLocked(bool Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetLocked(Value);
}

TColor TprmColumns::ActiveColor() const {
    const TprmRow* row = ActiveGridRow();
    return row == nullptr ? clNone : row->Color();
}

void TprmColumns::SetActiveColor(TColor Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetColor(Value);
}

TColor TprmColumns::ActiveFontColor() const {
    const TprmRow* row = ActiveGridRow();
    return row == nullptr ? clNone : row->FontColor();
}

void TprmColumns::SetActiveFontColor(TColor Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetFontColor(Value);
}

Integer TprmColumns::ActiveNumber() const {
    const TprmRow* row = ActiveGridRow();
    return row == nullptr ? 0 : row->Number();
}

void TprmColumns::SetActiveNumber(Integer Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetNumber(Value);
}

TObject* TprmColumns::ActiveData() const {
    const TprmRow* row = ActiveGridRow();
    return row == nullptr ? nullptr : row->Data();
}

void TprmColumns::SetActiveData(TObject* Value) {
    if (TprmRow* row = ActiveGridRow()) row->SetData(Value);
}

bool TprmColumns::ActiveIsEmpty() const {
    return GetIsEmpty(ActivePosition());
}

TprmRow* TprmColumns::CurrGridRow() const {
    return GetRows(CursorPosition());
}

TprmGridCell* TprmColumns::CurrCell() const {
    if (FGrid == nullptr) return nullptr;
    const TprmCustomColumn* column = FGrid->CurColumn();
    // The cursor counts visible columns but GetCells takes the collection index, so the column
    // translates: with column 0 hidden, cursor column 0 stands for index 1.
    return column == nullptr ? nullptr : GetCells(CursorPosition(), column->GetIndex());
}

Int64 TprmColumns::CurrTag() const {
    const TprmRow* row = CurrGridRow();
    return row == nullptr ? 0 : row->Tag();
}

std::string TprmColumns::CurrName() const {
    const TprmRow* row = CurrGridRow();
    return row == nullptr ? std::string() : row->Name();
}

TObject* TprmColumns::CurrData() const {
    const TprmRow* row = CurrGridRow();
    return row == nullptr ? nullptr : row->Data();
}

Integer TprmColumns::CurrNumber() const {
    const TprmRow* row = CurrGridRow();
    return row == nullptr ? 0 : row->Number();
}

TprmRow* TprmColumns::FindTagRow(Int64 Tag) const {
    // 0 is the tag of a row that was never given one, so a search for it would find an unrelated
    // row.
    if (Tag == 0 || Tag == prmLoadMoreTag) return nullptr;
    for (TprmRow* row = FGridRows->First(); row != nullptr; row = row->Next())
        if (row->Tag() == Tag) return row;
    return nullptr;
}

TprmRow* TprmColumns::FindNumberRow(Integer Number) const {
    if (Number == 0) return nullptr;
    for (TprmRow* row = FGridRows->First(); row != nullptr; row = row->Next())
        if (row->Number() == Number) return row;
    return nullptr;
}

TprmCustomColumn* TprmColumns::FindByDisplayText(std::string_view Name) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Column(i)->DisplayText(), Name)) return Column(i);
    return nullptr;
}

// --- row operations

void TprmColumns::InsertRow(Integer Row) {
    // Comes before the range check, so an insertion at the end, which shifts nothing, still adds a
    // grid row when the used rows fill the grid.
    if (FGrid != nullptr && FRowCount >= FGrid->Rows()) FGrid->SetRows(FGrid->Rows() + 1);
    if (Row < 0 || Row >= FRowCount) return;
    if (IndexLength() < FRowCount + 1) FRowsIndex.resize(static_cast<size_t>(FRowCount) + 1, nullptr);
    // Runs from the last row back so that no entry is overwritten before it has moved. With 3 rows
    // and Row 1, entry 2 goes to 3 and entry 1 to 2; position 1 then has no object until something
    // is written there.
    for (Integer i = FRowCount - 1; i >= Row; --i) {
        TprmRow* row = FRowsIndex[static_cast<size_t>(i)];
        if (row != nullptr) row->FRowIndex = i + 1;
        FRowsIndex[static_cast<size_t>(i) + 1] = row;
    }
    FRowsIndex[static_cast<size_t>(Row)] = nullptr;
    ++FRowCount;
    Repaint();
}

void TprmColumns::DeleteRow(Integer Row) {
    if (Row < 0 || Row >= FRowCount) return;
    TprmRow* taken = FRowsIndex[static_cast<size_t>(Row)];
    for (Integer i = Row + 1; i < FRowCount; ++i) {
        TprmRow* row = FRowsIndex[static_cast<size_t>(i)];
        if (row != nullptr) row->FRowIndex = i - 1;
        FRowsIndex[static_cast<size_t>(i) - 1] = row;
    }
    // Left in place, the last entry would name a row that now sits one position lower, or the row
    // about to be freed.
    FRowsIndex[static_cast<size_t>(FRowCount) - 1] = nullptr;
    --FRowCount;
    if (taken != nullptr) {
        // The columns must not keep cells of the freed row as their active cells.
        for (Integer i = 0; i < Count(); ++i)
            if (Column(i)->ActiveCell() != nullptr && Column(i)->ActiveCell()->CellRow() == taken)
                Column(i)->SetActiveCell(nullptr);
        FGridRows->Remove(taken);
    }
    if (FGrid == nullptr) return;
    if (FGrid->Solid()) FGrid->SetRows(FGrid->Rows() - 1);
    Repaint();
    FGrid->DoRowChanged(Row, Row);
    FGrid->SetModified(true);
}

void TprmColumns::MoveRow(Integer Row, Integer NewIndex) {
    // A position outside the used rows would move index entries that are not there.
    if (Row == NewIndex || Row < 0 || NewIndex < 0 || Row >= FRowCount || NewIndex >= FRowCount) return;
    // Kept aside because the loop overwrites its entry. Of rows A B C D, MoveRow(0, 2) takes B and
    // C one position lower and puts A at 2, giving B C A D.
    TprmRow* kept = FRowsIndex[static_cast<size_t>(Row)];
    if (NewIndex > Row) {
        for (Integer i = Row + 1; i <= NewIndex; ++i) {
            TprmRow* row = FRowsIndex[static_cast<size_t>(i)];
            if (row != nullptr) row->FRowIndex = i - 1;
            FRowsIndex[static_cast<size_t>(i) - 1] = row;
        }
    } else {
        for (Integer i = Row - 1; i >= NewIndex; --i) {
            TprmRow* row = FRowsIndex[static_cast<size_t>(i)];
            if (row != nullptr) row->FRowIndex = i + 1;
            FRowsIndex[static_cast<size_t>(i) + 1] = row;
        }
    }
    FRowsIndex[static_cast<size_t>(NewIndex)] = kept;
    if (kept != nullptr) kept->FRowIndex = NewIndex;
    if (FGrid == nullptr) return;
    Repaint();
    FGrid->SetModified(true);
}

void TprmColumns::SwapRows(Integer Row1, Integer Row2) {
    if (Row1 < 0 || Row2 < 0 || Row1 >= FRowCount || Row2 >= FRowCount) return;
    // Either entry may be nullptr, for a position never written, so the new position is stored
    // just in the rows that exist.
    std::swap(FRowsIndex[static_cast<size_t>(Row1)], FRowsIndex[static_cast<size_t>(Row2)]);
    if (TprmRow* row = FRowsIndex[static_cast<size_t>(Row1)]) row->FRowIndex = Row1;
    if (TprmRow* row = FRowsIndex[static_cast<size_t>(Row2)]) row->FRowIndex = Row2;
    if (FGrid == nullptr) return;
    FGrid->DoInvalidate(Row1, garNormal);
    FGrid->DoInvalidate(Row2, garNormal);
    FGrid->SetModified(true);
    FGrid->RowsSwap(Row1, Row2);
}

void TprmColumns::DeleteCell(Integer Row, Integer Col) {
    if (Col < 0 || Col >= Count() || Column(Col)->ReadOnly()) return;
    TprmGridCell* cell = GetCells(Row, Col);
    if (cell == nullptr || GetIsLocked(Row)) return;
    // Clearing can announce a change, so the active row is set first and handlers that read the
    // columns' active cells see this row. It stays the active row afterwards.
    if (FGrid != nullptr) FGrid->SetActiveRow(Row);
    cell->Clear();
}

void TprmColumns::DeleteTag(Int64 Tag) {
    if (Tag == 0 || Tag == prmLoadMoreTag) return;
    const prmGrids::TUpdateScope update(*this);
    // Runs from the end because DeleteRow moves the later rows down: going forward, the second of
    // two neighbouring matches would be passed over.
    for (Integer i = FRowCount - 1; i >= 0; --i)
        if (GetRowsTag(i) == Tag) DeleteRow(i);
}

void TprmColumns::Reset() {
    for (Integer i = 0; i < Count(); ++i)
        Column(i)->SetActiveCell(nullptr);
    if (FGridRows) FGridRows->Clear();
    // The used entries are emptied but the index keeps its length, so refilling the grid to the
    // same size does not grow it again.
    std::fill(FRowsIndex.begin(), FRowsIndex.begin() + std::min<Integer>(FRowCount, IndexLength()), nullptr);
    FRowCount = 0;
}

void TprmColumns::DropColumnCells(const TprmCustomColumn* Column) {
    if (!FGridRows) return;
    for (TprmRow* row = FGridRows->First(); row != nullptr; row = row->Next())
        while (TprmGridCell* cell = row->FindOf(Column))
            row->Remove(cell);
}

bool TprmColumns::IsUpdating() const {
    // Without a grid the store always counts as updating; under a grid that is being updated it
    // does too, even with its own counter at 0.
    return FUpdateCount > 0 || FGrid == nullptr || FGrid->IsUpdating();
}

void TprmColumns::EndUpdate() {
    // Nested updates report once, when the outermost ends. The counter does not go below 0, and a
    // surplus call still runs Changed.
    if (FUpdateCount > 0) --FUpdateCount;
    if (FUpdateCount == 0) Changed();
}

void TprmColumns::Notify(TWrapItem* Item, TWrapItemNotification Action) {
    if (auto* column = dynamic_cast<TprmCustomColumn*>(Item)) {
        if (Action == wnAdded) column->FColumns = this;
        // A column finds its grid through this pointer, so it is cleared as soon as the column
        // begins to leave, before anything can reach the grid through it.
        if (Action == wnExtracting || Action == wnExtracted) column->FColumns = nullptr;
    }
    TWrapItems::Notify(Item, Action);
    // Not done at wnExtracting, when the removal is only beginning; the other notices drop the
    // visible-column list, which is rebuilt on its next use.
    if (Action != wnExtracting && FGrid != nullptr) FGrid->HitVisibleColumns();
}
