// The grid control: properties, columns, the cursor, the active row, row
// operations, changes and colours.

#include "framework/grids/prmGrids.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "platform/rtl/rtlScope.h"

#include <algorithm>

// --- construction -------------------------------------------------------------------------

TprmCustomGrid::TprmCustomGrid() {
    SetSkinStyle(sknNone);
    SetColor(clWhite);
    SetBounds(0, 0, 360, 200);
}

// FColumns comes first because most methods here, GetVisibleColumns among them, dereference it
// without a test, and the calls that follow may reach them. Columns and the start position are set
// up only outside the designer.
void TprmCustomGrid::Created() {
    FColumns = rtl::New<TprmColumns>(this);
    FCalcItems = rtl::New<TprmCalcColItems>(this);
    FSelected = std::make_unique<TprmGridSelected>(this);
    TprmCustomScrollControl::Created();
    SetScrollBars(ssBoth);
    InstallKeyFilter();
    if (!ComponentState().Contains(csDesigning)) {
        CreateColumns();
        ResetCurrentPos();
    }
}

// Clear needs FColumns, so it runs before the columns are released, and it is skipped when Created
// never made them. The cached list of visible columns goes before the columns it lists.
TprmCustomGrid::~TprmCustomGrid() {
    BeginUpdate(); // never ended: nothing repaints or notifies from here on
    if (FScrollTimer) Clock().Stop(ScrollTimerId);
    if (Widget() != nullptr && FKeyFilter) Widget()->removeEventFilter(FKeyFilter.get());
    FEditToFree.reset();
    if (FColumns) Clear();
    FVisibleColumns.reset();
    FSelected.reset();
    FColumns.reset();
    FGridFormula.reset();
}

// Stores and repaints, nothing more, and an equal value costs no repaint. A setter with further
// duties adds them itself, as SetFullWidth and SetFixedColor do.
template <typename T> void TprmCustomGrid::SetAndRepaint(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    DoInvalidate();
}

// A negative count is stored as 0. During an update the scroll bars are left alone, so a batch
// that adds rows one by one does not recalculate them each time.
void TprmCustomGrid::SetRows(Integer Value) {
    if (Value == FRows) return;
    FRows = std::max<Integer>(Value, 0);
    if (!IsUpdating()) UpdateScrollBars();
}

void TprmCustomGrid::SetRowHeight(Integer Value) {
    SetAndRepaint(FRowHeight, Value);
}

void TprmCustomGrid::SetShowHeader(bool Value) {
    SetAndRepaint(FShowHeader, Value);
}

void TprmCustomGrid::SetShowFooter(bool Value) {
    SetAndRepaint(FShowFooter, Value);
}

void TprmCustomGrid::SetShowIndicator(bool Value) {
    SetAndRepaint(FShowIndicator, Value);
}

void TprmCustomGrid::SetIndicatorWidth(Integer Value) {
    SetAndRepaint(FIndicatorWidth, Value);
}

void TprmCustomGrid::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) return;
    SetLabelColor(Value);
    SetAndRepaint(FFixedColor, Value);
}

void TprmCustomGrid::SetEvenColor(TColor Value) {
    SetAndRepaint(FEvenColor, Value);
}

void TprmCustomGrid::SetOddColor(TColor Value) {
    SetAndRepaint(FOddColor, Value);
}

// The scroll bars follow the new value, since GetLeftIndex and GetHCompletedItems both depend on
// FFullWidth. The flag must therefore be stored before UpdateScrollBars.
void TprmCustomGrid::SetFullWidth(bool Value) {
    if (Value == FFullWidth) return;
    SetAndRepaint(FFullWidth, Value);
    UpdateScrollBars();
}

void TprmCustomGrid::SetRowSelect(bool Value) {
    SetAndRepaint(FRowSelect, Value);
}

void TprmCustomGrid::SetGridLines(TGridLines Value) {
    SetAndRepaint(FGridLines, Value);
}

void TprmCustomGrid::SetAlwaysSelect(bool Value) {
    if (Value == FAlwaysSelect) return;
    FAlwaysSelect = Value;
    DoInvalidate(FCurRow, garNormal);
}

void TprmCustomGrid::SetDrawFullRows(bool Value) {
    SetAndRepaint(FDrawFullRows, Value);
}

// Both the row left and the row entered are repainted, otherwise the old one would keep its hover
// look. A row above the top or past the last one yields an empty rectangle from GetRowRect.
void TprmCustomGrid::SetHoverRow(Integer Value) {
    if (Value == FHoverRow) return;
    const Integer old = FHoverRow;
    FHoverRow = Value;
    DoInvalidate(old, garNormal);
    DoInvalidate(Value, garNormal);
}

void TprmCustomGrid::SetIndicatorFontColor(TColor Value) {
    SetAndRepaint(FIndicatorFontColor, Value);
}

void TprmCustomGrid::SetAutoRowHeight(bool Value) {
    if (Value == FAutoRowHeight) return;
    FAutoRowHeight = Value;
    CalcFontHeight();
    DoInvalidate();
}

// With automatic row height the row follows the font: its height plus two points in pixels, which
// replaces any height set before. In the designer the height stays as it was set.
void TprmCustomGrid::DoCalcFontHeight(Integer& Height) {
    TprmCustomScrollControl::DoCalcFontHeight(Height);
    if (!ComponentState().Contains(csDesigning) && FAutoRowHeight) FRowHeight = Height + prmUtils::PointsToPixels(2);
}

// Row height and indicator width are pixel values, so they scale with the rest: going from 96 to
// 144 turns a 20 pixel row into 30.
void TprmCustomGrid::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TprmCustomScrollControl::ChangeScale(M, D, DpiChange);
    FRowHeight = tkGraphics::MulDiv(FRowHeight, M, D);
    FIndicatorWidth = tkGraphics::MulDiv(FIndicatorWidth, M, D);
}

Integer TprmCustomGrid::DoGetCaptionHeight() {
    return std::max(TprmCustomScrollControl::DoGetCaptionHeight(), FRowHeight);
}

// --- columns ------------------------------------------------------------------------------

TprmCustomColumn* TprmCustomGrid::GetColumn(Integer Index) const {
    return FColumns->Column(Index);
}

// Built on first use and kept until HitVisibleColumns drops it. Building it also numbers the
// columns: with A, B and C where B is hidden, A gets 0, B gets -1 and C gets 1. FCurCol and the
// Col arguments of the geometry methods are positions in this list, not indexes in FColumns. The
// returned reference must not be kept across a call that may drop the list.
TprmColumnsList& TprmCustomGrid::GetVisibleColumns() {
    if (!FVisibleColumns) {
        FVisibleColumns = rtl::New<TprmColumnsList>();
        for (Integer i = 0; i < FColumns->Count(); ++i) {
            TprmCustomColumn* column = FColumns->Column(i);
            if (column->Visible() && !column->Hidden()) {
                column->SetVisibleIndex(FVisibleColumns->Count());
                FVisibleColumns->Add(column);
            } else {
                column->SetVisibleIndex(-1);
            }
        }
    }
    return *FVisibleColumns;
}

// Has to be called when a column's visibility or order changes, or the cached positions go stale.
// The caches are dropped even during an update; only the repaint is held back.
void TprmCustomGrid::HitVisibleColumns() {
    FVisibleColumns.reset();
    FGridFormula.reset();
    if (!IsUpdating()) DoInvalidate();
}

TprmCustomColumn* TprmCustomGrid::CurColumn() {
    TprmColumnsList& visible = GetVisibleColumns();
    return FCurCol >= 0 && FCurCol < visible.Count() ? visible.Column(FCurCol) : nullptr;
}

// Translates the cursor's visible position into the column's own index. If the first column is
// hidden, position 0 becomes index 1. With no column under the cursor the raw position is
// returned.
Integer TprmCustomGrid::CurColIndex() {
    const TprmCustomColumn* column = CurColumn();
    return column == nullptr ? FCurCol : column->GetIndex();
}

// The cells are stored by the column's own index, hidden columns included, so FCurCol can't be
// used here directly.
TprmGridCell* TprmCustomGrid::CurCell() {
    return FColumns->GetCells(FCurRow, CurColIndex());
}

// Touches every column, not just the listed ones: the rest get the opposite value. With columns A,
// B and C, passing A and true locks A and unlocks B and C; an empty list with true unlocks them
// all.
void TprmCustomGrid::SetColsReadOnly(const std::vector<TprmCustomColumn*>& Columns, bool Value) {
    for (Integer i = 0; i < FColumns->Count(); ++i) {
        TprmCustomColumn* column = FColumns->Column(i);
        const bool listed = std::find(Columns.begin(), Columns.end(), column) != Columns.end();
        column->SetReadOnly(listed ? Value : !Value);
    }
}

// Unlike SetColsReadOnly, this leaves the columns that are not listed as they are. It clears
// Visible and does not touch the separate Hidden state, which GetVisibleColumns tests as well.
void TprmCustomGrid::SetColsHidden(const std::vector<TprmCustomColumn*>& Columns) {
    for (TprmCustomColumn* column : Columns)
        column->SetVisible(false);
}

void TprmCustomGrid::SetColsAbsolute(const std::vector<TprmCustomColumn*>& Columns) {
    for (TprmCustomColumn* column : Columns)
        column->SetIsAbsolute(true);
}

// --- cursor -------------------------------------------------------------------------------

void TprmCustomGrid::SetCurRow(Integer Value) {
    SetCurCell(Value, FCurCol, false, false);
}

void TprmCustomGrid::SetCurCol(Integer Value) {
    SetCurCell(FCurRow, Value, false, false);
}

// Three parties can refuse a move, in this order: the grid itself, for a row change that lands in
// a draw column, then the event, then DoAcceptCurChange. The last is asked only if the event
// agreed. Moving into a draw column within the same row passes the first test.
bool TprmCustomGrid::AcceptCurChange(Integer OldRow, Integer NewRow, Integer OldCol, Integer NewCol) {
    TprmColumnsList& visible = GetVisibleColumns();
    if (OldRow != NewRow && NewCol >= 0 && NewCol < visible.Count() &&
        dynamic_cast<TprmDrawColumn*>(visible.Column(NewCol)) != nullptr)
        return false;
    bool accept = true;
    if (OnCurrentChange) OnCurrentChange(this, OldRow, NewRow, OldCol, NewCol, accept);
    if (accept) DoAcceptCurChange(OldRow, NewRow, OldCol, NewCol, accept);
    return accept;
}

// The single path by which the cursor moves with checks and notifications; SetCurRow and SetCurCol
// end here. An open editor is closed with its text accepted before the old position is read, since
// accepting may run handlers that change the grid.
void TprmCustomGrid::SetCurCell(Integer Row, Integer Col, bool Select, bool Extend) {
    if (Row != FCurRow || Col != FCurCol) CloseEdit(true, gmNone);
    // The lower bound is applied last, so an empty grid gives 0 rather than -1: min(Row, -1) is
    // -1, and max(0, -1) is 0.
    Row = std::max(0, std::min(Row, FRows - 1));
    Col = std::max(0, std::min(Col, VisibleCount() - 1));
    const Integer oldRow = FCurRow;
    const Integer oldCol = FCurCol;
    if (!AcceptCurChange(oldRow, Row, oldCol, Col)) return;
    FCurRow = Row;
    FCurCol = Col;
    // Past this point the cursor has really moved. A request clamped back to the same cell, such
    // as row 12 from the last row, 9, of a ten-row grid, stops here without events.
    if (Row == oldRow && Col == oldCol) return;

    if (Select) {
        if (Extend && Col != oldCol) FSelected->SetKind(gskRows);
        SelectRowsCols(oldRow, Row, oldCol, Col);
    } else {
        SelectRowsCols(oldRow, -1, oldCol, -1);
    }

    if (FShowIndicator && Row != oldRow) {
        DoInvalidate(oldRow, garIndicator);
        DoInvalidate(Row, garIndicator);
    }
    if (FShowHeader && Col != oldCol) {
        DoInvalidate(oldCol, garHeader);
        DoInvalidate(Col, garHeader);
        DoInvalidate(oldCol, garFooter);
        DoInvalidate(Col, garFooter);
    }
    // Rectangles are computed from the current scroll position. The old cell is therefore
    // invalidated before ShowRow and ShowCol may scroll, and the new one after.
    InvalidateCurrent(oldRow, oldCol);
    ShowRow(Row);
    ShowCol(Col);
    InvalidateCurrent(Row, Col);

    // Handlers run last, when position, selection and scrolling agree, so they can read the cursor
    // or move it again.
    if (Row != oldRow) RowChanged(oldRow, Row);
    if (Col != oldCol) ColChanged(oldCol, Col);
    MovedToCell(Col, Row);
    // The list is fetched again because a handler above may have hidden a column and dropped the
    // cached one, which is also why Col is tested against the count.
    TprmColumnsList& visible = GetVisibleColumns();
    if (Col < visible.Count()) visible.Column(Col)->RowChanged(oldRow, Row);
}

// The next page is requested before the cells are looked up, so that rows it adds are already
// there. Each column gets its cell of the new row before the handlers run, as they may read values
// through the columns.
void TprmCustomGrid::RowChanged(Integer OldRow, Integer NewRow) {
    LoadNextPage(NewRow);
    for (Integer i = 0; i < FColumns->Count(); ++i)
        FColumns->Column(i)->SetActiveCell(FColumns->GetCells(NewRow, i));
    if (OnRowChanged) OnRowChanged(this, OldRow, NewRow);
    DoRowChanged(OldRow, NewRow);
}

void TprmCustomGrid::ColChanged(Integer OldCol, Integer NewCol) {
    if (OnColChanged) OnColChanged(this, OldCol, NewCol);
    DoColChanged(OldCol, NewCol);
}

void TprmCustomGrid::MovedToCell(Integer Col, Integer Row) {
    if (OnMoveToCell) OnMoveToCell(this, Col, Row, CurCell());
    DoMovedToCell(Col, Row, CurCell());
}

Int64 TprmCustomGrid::CurTag() const {
    return FColumns->CurrTag();
}

// Picks the first row with the tag and goes through SetCurRow, so the move can still be refused.
// The tag 0 and the load-more tag are not searched for, and an unknown tag leaves the cursor where
// it is.
void TprmCustomGrid::SetCurTag(Int64 Value) {
    if (Value == 0 || Value == prmLoadMoreTag) return;
    for (Integer row = 0; row < RowCount(); ++row)
        if (FColumns->GetRowsTag(row) == Value) {
            SetCurRow(row);
            return;
        }
}

// Writes the position directly, without SetCurCell: nobody is asked and no change event fires.
void TprmCustomGrid::ResetCurrentPos() {
    FCurRow = 0;
    FCurCol = 0;
    DoResetCurrentPos(FCurRow, FCurCol);
}

// --- active row ---------------------------------------------------------------------------

void TprmCustomGrid::SetActiveRow(Integer Row) {
    FActiveRow = Row;
    if (Row >= FRows) SetRows(Row + 1);
    bool fresh = false;
    for (Integer i = 0; i < FColumns->Count(); ++i)
        FColumns->Column(i)->SetActiveCell(Row < 0 ? nullptr : FColumns->GetForceCellsInPass(Row, i, fresh));
    DoActiveRowChanged();
}

bool TprmCustomGrid::ActivateRow(Integer Row) {
    if (FColumns->GetIsEmpty(Row)) return false;
    SetActiveRow(Row);
    return true;
}

// Searches by the row's number, not its index, and activates the first match. If there is none,
// the active row stays and the result is false.
bool TprmCustomGrid::ActivateRowNumber(Integer Number) {
    for (Integer row = 0; row < RowCount(); ++row)
        if (FColumns->GetRowsNumber(row) == Number) {
            SetActiveRow(row);
            return true;
        }
    return false;
}

// --- rows ---------------------------------------------------------------------------------

void TprmCustomGrid::InsertRow(Integer Row) {
    if (IsReadOnly() || FSolid) return;
    FColumns->InsertRow(Row);
    SetModified(true);
}

// DoForceDeleteRow is asked only about a refused row and may lift the refusal. DoCanDeleteRow then
// has the last word, also on a row that was forced.
bool TprmCustomGrid::CanDeleteRow(Integer Row) {
    bool allowed = !(IsReadOnly() || FSolid || FColumns->GetIsLocked(Row));
    if (!allowed) DoForceDeleteRow(Row, allowed);
    if (allowed) DoCanDeleteRow(Row, allowed);
    return allowed;
}

bool TprmCustomGrid::DeleteRow(Integer Row) {
    if (!CanDeleteRow(Row)) return false;
    FOverCell = nullptr; // it may go with the row
    FColumns->DeleteRow(Row);
    // The row is already gone when the handlers run, so Row now names the row that followed it, if
    // there was one.
    if (OnDeleteRow) OnDeleteRow(this, Row);
    DoRowDeleted(Row);
    SetModified(true);
    return true;
}

// After a deletion the next row slides into the same index, so the index advances only past rows
// that are kept. For empty, empty, filled, index 0 is deleted twice and then passed.
void TprmCustomGrid::RemoveEmptyLines() {
    const prmGrids::TUpdateScope update(*this);
    Integer row = 0;
    while (row < RowCount()) {
        if (!FColumns->GetIsEmpty(row)) {
            ++row;
            continue;
        }
        // A refused deletion leaves the row in place, and trying it again would loop for ever.
        if (!DeleteRow(row)) break;
    }
}

void TprmCustomGrid::Clear() {
    const prmGrids::TUpdateScope update(*this);
    // FOverCell points at a cell that the reset destroys, so it is dropped first.
    FOverCell = nullptr;
    FColumns->Reset();
    ResetCurrentPos();
}

void TprmCustomGrid::RowsSwap(Integer Row1, Integer Row2) {
    if (OnRowsSwap) OnRowsSwap(this, Row1, Row2);
    DoRowsSwap(Row1, Row2);
}

// --- changes and state ----------------------------------------------------------------------

void TprmCustomGrid::CellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    SetModified(true);
    if (!FLockChanged) {
        struct TGuard {
            bool& Flag;
            ~TGuard() { Flag = false; }
        };
        FLockChanged = true;
        // Releases the lock even if a handler throws; otherwise later changes would go unreported.
        TGuard guard{FLockChanged};
        DoCellChanged(Column, Cell);
        if (OnCellChanged) OnCellChanged(this, Column, Cell);
        if (Cell != nullptr) DoUpdateCalcColumns(Cell->Row());
    }
    if (Column != nullptr && Column->FooterInfo()) DoInvalidate(Column->VisibleIndex(), garFooter);
}

// Changes made during an update do not mark the grid, so filling it with data is not taken for an
// edit. The event fires in both directions, DoModified only when the flag is set.
void TprmCustomGrid::SetModified(bool Value) {
    if (Value == FModified || IsUpdating()) return;
    const bool old = FModified;
    FModified = Value;
    // If a handler throws, the flag returns to its old value, so that the next change is reported
    // again.
    const rtl::TScopeFail restore([this, old]() noexcept { FModified = old; });
    if (OnModified) OnModified(this);
    if (Value) DoModified();
}

// Leaving an update brings the state back in line with the rows that remain. When 10 rows have
// shrunk to 4, a top row of 8 and a cursor on 9 both become 3; with no rows they become 0.
// FColumns is tested because an update can end before Created has run.
void TprmCustomGrid::SetUpdateState(bool Updating) {
    if (!Updating && FColumns) {
        FModified = false;
        if (FSolid) SetRows(RowCount());
        if (TopIndex() >= RowCount()) SetTopIndex(std::max(0, RowCount() - 1));
        if (FCurRow >= RowCount()) SetCurRow(std::max(0, RowCount() - 1));
        if (RowCount() > 0) SetActiveRow(0);
        DoUpdateCalcColumns(-1);
    }
    TprmCustomScrollControl::SetUpdateState(Updating);
}

// --- colours ------------------------------------------------------------------------------

TColor TprmCustomGrid::GetRowColor(Integer Row) {
    const TprmRow* row = FColumns->GetRows(Row);
    TColor color = row != nullptr && row->Color() != clNone ? row->Color() : (Row % 2 == 0 ? FOddColor : FEvenColor);
    if (OnGetRowColor) OnGetRowColor(this, Row, color);
    return color;
}

TColor TprmCustomGrid::GetRowFontColor(Integer Row) const {
    return FColumns->GetRowsFontColor(Row);
}

// The column's colour is mixed into the row's rather than replacing it, so stripes and colours set
// by the event still show through.
TColor TprmCustomGrid::GetCellColor(Integer Row, Integer Col) {
    const TColor rowColor = GetRowColor(Row);
    TprmColumnsList& visible = GetVisibleColumns();
    if (Col < 0 || Col >= visible.Count() || visible.Column(Col)->CellColor() == clNone) return rowColor;
    return prmGraphics::MixColor(rowColor, visible.Column(Col)->CellColor(), 30);
}

// --- invalidation -------------------------------------------------------------------------
// Each repaints only what it names: a cell, a row band, a column band or one
// cell of the indicator, the header or the footer.

void TprmCustomGrid::DoInvalidate(Integer Position, TGridArea Area) {
    if (IsUpdating()) return;
    switch (Area) {
    case garNormal:
        DoInvalidate(GetRowRect(Position));
        break;
    case garHeader:
        DoInvalidate(HeaderCell(Position));
        break;
    case garFooter:
        DoInvalidate(FooterCell(Position));
        break;
    case garIndicator:
        DoInvalidate(IndicatorCell(Position));
        break;
    default:
        break;
    }
}

void TprmCustomGrid::DoInvalidate(Integer Row, Integer Col) {
    if (!IsUpdating()) DoInvalidate(GetCellRect(Row, Col));
}

void TprmCustomGrid::DoInvalidate(const TprmGridCell* Cell) {
    // Nothing repaints while updating: the cell's place is not looked up.
    if (!IsUpdating()) DoInvalidate(Cell->Row(), Cell->ColIndex());
}

// With row selection the highlight spans the whole row, so repainting one cell would leave parts
// of the old highlight behind.
void TprmCustomGrid::InvalidateCurrent(Integer Row, Integer Col) {
    if (FRowSelect)
        DoInvalidate(Row, garNormal);
    else
        DoInvalidate(Row, Col);
}

void TprmCustomGrid::InvalidateColumn(Integer Col) {
    if (!IsUpdating()) DoInvalidate(GetColRect(Col));
}

void TprmCustomGrid::InvalidateDrawColumns() {
    for (Integer i = 0; i < FColumns->Count(); ++i)
        if (dynamic_cast<TprmDrawColumn*>(FColumns->Column(i)) != nullptr) FColumns->Column(i)->Invalidate();
}
