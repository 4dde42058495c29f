// The report browse grid: header and footer bands around the scrolled result
// rows, the cursor, find, the cell menu and column sizing.

#include "framework/reports/pmrCtrls.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkGraphics.h"

#include <QWidget>

#include <algorithm>

// ---------------------------------------------------------------- shared helpers

Integer pmrCtrls::DesignDelta(Integer Delta, Integer Total, Integer Pixels) {
    // Screen distances are scaled to design widths: a drag of 30 pixels over a band 600 pixels
    // wide, whose design widths total 1200, gives 60. A band with no width gives 0 instead of
    // dividing by zero.
    return Pixels <= 0 ? 0 : tkGraphics::MulDiv(Delta, Total, Pixels);
}

// Width is traded between a cell and its next sibling, so the row's total stays the same. Widths
// 100 and 80 with Delta 15 become 115 and 65; right to left the sign flips and they become 85 and
// 95. A false result means that nothing was changed.
bool pmrCtrls::ResizeCells(TkvrDesignCell* Cell, Integer Delta, bool RightToLeft) {
    if (Cell == nullptr || Delta == 0) return false;
    TkvrDesignCell* next = Cell->Next();
    if (next == nullptr) return false;
    const Integer change = RightToLeft ? -Delta : Delta;
    const Integer grown = Cell->Width() + change;
    const Integer shrunk = next->Width() - change;
    // Both results are checked before either is stored, so a refused resize leaves the pair
    // untouched. The change is refused, not cut down to fit, and a width equal to MinCellWidth is
    // already too small.
    if (grown <= MinCellWidth || shrunk <= MinCellWidth) return false;
    Cell->SetWidth(grown);
    next->SetWidth(shrunk);
    return true;
}

// Returns the column whose trailing edge lies within SizingZone of X, or -1. The trailing edge is
// the right one, or the left one when reading right to left.
Integer pmrCtrls::SizingCell(Integer Count, const std::function<TRect(Integer Col)>& CellRect, Integer X,
                             bool RightToLeft) {
    for (Integer col = 0; col < Count; ++col) {
        const TRect r = CellRect(col);
        // Cells without width are passed over, and a cell owns its left pixel but not its right
        // one, so neighbours don't both claim X.
        if (r.Right <= r.Left || X < r.Left || X >= r.Right) continue;
        if (std::abs(X - (RightToLeft ? r.Left : r.Right)) <= SizingZone) return col;
        // Near the leading edge the border belongs to the previous column, since that is the one a
        // drag would resize. The first column has no such neighbour and falls through to -1.
        if (col > 0 && std::abs(X - (RightToLeft ? r.Right : r.Left)) <= SizingZone) return col - 1;
        return -1;
    }
    return -1;
}

// Works out where a cursor key leads without checking the limits: kvUp on row 0 yields -1.
// SetCurCell does the clamping. For other keys the result is false and Row and Col hold the
// starting position.
bool pmrCtrls::CursorTarget(TKeyEvent Key, const TCursorMove& From, Integer& Row, Integer& Col) {
    const Integer toRight = From.RightToLeft ? -1 : 1;
    Row = From.Row;
    Col = From.Col;
    switch (Key) {
    case kvDown:
        ++Row;
        return true;
    case kvUp:
        --Row;
        return true;
    case kvLeft:
        // Left and right follow the screen, not the column order. Right to left, toRight is -1, so
        // kvLeft raises Col by one.
        Col -= toRight;
        return true;
    case kvRight:
        Col += toRight;
        return true;
    case kvHome:
        Col = 0;
        return true;
    case kvEnd:
        Col = From.LastCol;
        return true;
    case kvTop:
        Row = 0;
        return true;
    case kvBottom:
        Row = From.LastRow;
        return true;
    default:
        return false;
    }
}

// Rectangles that merely share an edge don't meet, because right and bottom are exclusive. A row
// ending at 40 doesn't touch a clip starting at 40.
bool pmrCtrls::RectsMeet(const TRect& A, const TRect& B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Counts by walking the sibling chain, so the cost grows with the number of children. A null node
// counts as empty, which lets callers pass the result of a failed lookup.
Integer pmrCtrls::ChildCount(const TkvrNode* Node) {
    Integer count = 0;
    if (Node != nullptr)
        for (const TkvrNode* child = Node->First(); child != nullptr; child = child->Next())
            ++count;
    return count;
}

// An index past the end gives null, because the walk stops when the siblings run out.
TkvrNode* pmrCtrls::ChildAt(const TkvrNode* Node, Integer Index) {
    if (Node == nullptr || Index < 0) return nullptr;
    TkvrNode* child = Node->First();
    for (; child != nullptr && Index > 0; --Index)
        child = child->Next();
    return child;
}

void pmrCtrls::AddMenuEntry(const std::string& Caption, std::function<void()> Run, const std::string& Name,
                            const std::string& Parent, bool SubMenu, Integer ShortCut) {
    TNotifyEvent click;
    // The event stays empty when there is nothing to run, as for separators and submenu headings.
    // Otherwise the wrapper takes ownership of Run and drops the sender argument.
    if (Run) click = [Run = std::move(Run)](TObject*) { Run(); };
    prmEngines::MenuHolder()->AddMenuItem(Caption, click, Name, Parent, SubMenu, 0, ShortCut);
}

namespace {

using pmrCtrls::ChildCount;
using pmrCtrls::RectsMeet;

// Null covers both a missing index and a child that is not a TpmrRow.
TpmrRow* RowAt(const TpmrRows* Rows, Integer Index) {
    return dynamic_cast<TpmrRow*>(pmrCtrls::ChildAt(Rows, Index));
}

} // namespace

// ---------------------------------------------------------------- the grid

TpmrBrowseGrid::TpmrBrowseGrid() {
    SetScrollBars(ssVertical);
}

TpmrBrowseGrid::~TpmrBrowseGrid() = default;

void TpmrBrowseGrid::SetReport(TpmrCustomReport* Value) {
    tkControls::CheckMainThread("TpmrBrowseGrid::SetReport");
    // Setting the same report again keeps the cursor and the scroll position.
    if (FReport == Value) return;
    EndCapture();
    FReport = Value;
    // Cursor and top index are positions in the old report's rows and mean nothing in the new one,
    // so they go back to the start before the repaint.
    FCurRow = 0;
    FCurCol = 0;
    SetTopIndex(0);
    UpdateScrollBars();
    DoInvalidate();
}

// Null without a report; the header and footer getters behave the same way, and the counting
// helpers turn that null into zero rows.
TpmrRows* TpmrBrowseGrid::DetailItems() const {
    return FReport != nullptr ? FReport->Items() : nullptr;
}
TpmrRows* TpmrBrowseGrid::HeaderItems() const {
    return FReport != nullptr ? FReport->HeaderItems() : nullptr;
}
TpmrRows* TpmrBrowseGrid::FooterItems() const {
    return FReport != nullptr ? FReport->FooterItems() : nullptr;
}

Integer TpmrBrowseGrid::DetailCount() const {
    const TpmrRows* rows = DetailItems();
    return rows != nullptr ? rows->Count() : 0;
}

// The report's row index serves while it is current; rows still arriving are
// walked.
TpmrRow* TpmrBrowseGrid::ResultRow(Integer Index) const {
    if (FReport == nullptr || Index < 0 || Index >= DetailCount()) return nullptr;
    // Equal counts are the sign that the index is current. With 500 rows loaded and 480 indexed,
    // the lookup walks the list instead.
    if (FReport->RowsIndex()->Count() == DetailCount())
        return dynamic_cast<TpmrRow*>(FReport->RowsIndex()->Items(Index));
    return RowAt(DetailItems(), Index);
}

Integer TpmrBrowseGrid::CellCount(Integer Row) const {
    return ChildCount(ResultRow(Row));
}

TpmrRow* TpmrBrowseGrid::Row() const {
    return ResultRow(FCurRow);
}

// Null when there is no current row, as in an empty report, so the commands test the result before
// acting.
TkvrCell* TpmrBrowseGrid::Cell() const {
    TpmrRow* row = Row();
    return row != nullptr ? row->GetCellByIndex(FCurCol) : nullptr;
}

TpmrDesignRow* TpmrBrowseGrid::CurDesignRow() const {
    TpmrRow* row = Row();
    return row != nullptr ? dynamic_cast<TpmrDesignRow*>(row->DesignRow()) : nullptr;
}

TpmrDesignCell* TpmrBrowseGrid::CurDesignCell() const {
    TkvrCell* cell = Cell();
    return cell != nullptr ? dynamic_cast<TpmrDesignCell*>(cell->DesignCell()) : nullptr;
}

void TpmrBrowseGrid::SetMatchString(const std::string& Value) {
    if (FMatchString == Value) return;
    FMatchString = Value;
    // The text is handed to the rows through TPaintInfo when they are painted, so a new value
    // shows only after a repaint.
    DoInvalidate();
}

void TpmrBrowseGrid::NewRow(TpmrRow* /*Row*/) {
    tkControls::CheckMainThread("TpmrBrowseGrid::NewRow");
    UpdateScrollBars();
}

void TpmrBrowseGrid::ReportFinish() {
    tkControls::CheckMainThread("TpmrBrowseGrid::ReportFinish");
    UpdateScrollBars();
    DoInvalidate();
}

// ---------------------------------------------------------------- geometry

Integer TpmrBrowseGrid::RowHeight() const {
    // One height serves header, footer and result rows alike; the band and hit-test arithmetic
    // below depends on it.
    return FontHeight() + prmUtils::PointsToPixels(2);
}

TRect TpmrBrowseGrid::HeaderRect() const {
    TRect r = ClientRect();
    // Without header rows the rectangle has no height, which is how RowsRect and Paint recognise a
    // missing band. The footer works likewise, measured up from the bottom.
    r.Bottom = r.Top + ChildCount(HeaderItems()) * RowHeight();
    return r;
}

TRect TpmrBrowseGrid::FooterRect() const {
    TRect r = ClientRect();
    r.Top = r.Bottom - ChildCount(FooterItems()) * RowHeight();
    return r;
}

TRect TpmrBrowseGrid::RowsRect() const {
    TRect r = ClientRect();
    const TRect header = HeaderRect();
    // The rows start on the header's last pixel line: a header from 0 to 40 puts the first row at
    // 39. Paint excludes the header from the clip, so the shared line keeps the header's drawing.
    if (header.Bottom > header.Top) r.Top = header.Bottom - 1;
    // When header and footer together are taller than the window, the band shrinks to zero height
    // instead of turning negative.
    r.Bottom = std::max(r.Top, FooterRect().Top);
    return r;
}

// The rectangle isn't cut to the band, and rows above the top index come out above it. With the
// band at 39, height 20 and top index 5, row 7 spans 79 to 99.
TRect TpmrBrowseGrid::RowRect(Integer Row) const {
    TRect r = RowsRect();
    r.Top += (Row - GetTopIndex()) * RowHeight();
    r.Bottom = r.Top + RowHeight();
    return r;
}

// The inverse of RowRect. With the band at 39, height 20 and top index 5, Y 85 gives 5 + 46 / 20 =
// 7. The headers, the footers and the blank space below the last row give -1.
Integer TpmrBrowseGrid::YToRow(Integer Y) const {
    const TRect rows = RowsRect();
    if (Y < rows.Top || Y >= rows.Bottom || RowHeight() <= 0) return -1;
    const Integer row = GetTopIndex() + (Y - rows.Top) / RowHeight();
    return row < DetailCount() ? row : -1;
}

TRect TpmrBrowseGrid::CellRect(Integer Row, Integer Col) const {
    TpmrRow* row = ResultRow(Row);
    auto* designRow = row != nullptr ? dynamic_cast<TpmrDesignRow*>(row->DesignRow()) : nullptr;
    // A row that is missing or has no TpmrDesignRow gives an empty rectangle, which XToCell and
    // SizingCell skip.
    if (designRow == nullptr) return {};
    return designRow->GetCellRect(RowRect(Row), Col);
}

Integer TpmrBrowseGrid::XToCell(Integer Row, Integer X) const {
    const Integer count = CellCount(Row);
    const TRect rowRect = RowRect(Row);
    for (Integer col = 0; col < count; ++col) {
        const TRect r = CellRect(Row, col);
        if (r.Right > r.Left && X >= r.Left && X < r.Right && rowRect.Bottom > rowRect.Top) return col;
    }
    return -1;
}

Integer TpmrBrowseGrid::SizingCell(Integer Row, Integer X) const {
    return pmrCtrls::SizingCell(
        CellCount(Row), [&](Integer Col) { return CellRect(Row, Col); }, X, UseRightToLeftAlignment());
}

TRect TpmrBrowseGrid::VirtualRect() {
    return RowsRect();
}

Integer TpmrBrowseGrid::GetVCompletedItems(Integer Height) {
    // The division counts only rows that fit completely: a height of 190 with 20-pixel rows gives
    // 9. Paging and scrolling into view rely on this, so a half-visible row doesn't count as
    // visible.
    return RowHeight() > 0 ? Height / RowHeight() : 0;
}

Integer TpmrBrowseGrid::GetVCount() {
    return DetailCount();
}

// Under Qt's back buffer a scroll repaints the band the rows move in.
void TpmrBrowseGrid::VMove(Integer /*Delta*/) {
    DoInvalidate(RowsRect());
}

void TpmrBrowseGrid::SetUpdateState(bool Updating) {
    // Position is saved before the base class enters the update state and restored after it
    // leaves, because the rows may change in between. DeleteSelected adjusts FSaveRow meanwhile.
    if (Updating) {
        FSaveTop = GetTopIndex();
        FSaveRow = FCurRow;
    }
    TprmCustomScrollControl::SetUpdateState(Updating);
    if (!Updating) {
        // The inner max keeps the upper bound from falling to -1 on an empty report, since
        // std::clamp requires the bounds to be in order. The cursor then rests at 0.
        FCurRow = std::clamp(FSaveRow, 0, std::max(DetailCount() - 1, 0));
        FCurCol = std::clamp(FCurCol, 0, std::max(CellCount(FCurRow) - 1, 0));
        SetTopIndex(FSaveTop);
        UpdateScrollBars();
    }
}

// ---------------------------------------------------------------- cursor

void TpmrBrowseGrid::SetCurCell(Integer Row, Integer Col) {
    // The row is settled first because the column limit comes from that row's own cell count, and
    // rows may differ in length.
    const Integer row = std::clamp(Row, 0, std::max(DetailCount() - 1, 0));
    const Integer col = std::clamp(Col, 0, std::max(CellCount(row) - 1, 0));
    // The comparison uses the clamped position, so pressing down on the last row neither repaints
    // nor raises a cell event.
    if (row == FCurRow && col == FCurCol) return;
    const Integer oldRow = FCurRow;
    const Integer oldCol = FCurCol;
    FCurRow = row;
    FCurCol = col;
    const Integer visible = GetVCompletedItems();
    // Scrolls just far enough to show the row. With 9 whole rows visible from top index 5, moving
    // to row 14 sets the top to 14 - 9 + 1 = 6.
    if (row < GetTopIndex())
        SetTopIndex(row);
    else if (visible > 0 && row >= GetTopIndex() + visible)
        SetTopIndex(row - visible + 1);
    // Both rows are invalidated after the scroll, because RowRect depends on the top index. The
    // old one must lose its highlight and the new one gain it.
    DoInvalidate(oldRow, oldCol);
    DoInvalidate(FCurRow, FCurCol);
    CellChanged();
}

void TpmrBrowseGrid::CellChanged() {
    DoCellChanged();
    TkvrCell* cell = Cell();
    // The report hears of the change only for a cell with a design cell, while OnCellChanged fires
    // regardless and may receive a null cell.
    if (cell != nullptr && cell->DesignCell() != nullptr && FReport != nullptr) FReport->SendEvent(cell);
    if (OnCellChanged) OnCellChanged(this, cell);
}

void TpmrBrowseGrid::DoInvalidate(Integer Row, Integer /*Col*/) {
    // The column is ignored because the selection highlight covers the row as well as the cell, so
    // the full row has to be redrawn.
    DoInvalidate(Row);
}

void TpmrBrowseGrid::DoInvalidate(Integer Row) {
    TRect r = RowRect(Row);
    const TRect rows = RowsRect();
    // A row half hidden at an edge of the band is cut there, so header and footer aren't repainted
    // with it.
    r.Top = std::max(r.Top, rows.Top);
    r.Bottom = std::min(r.Bottom, rows.Bottom);
    DoInvalidate(r);
}

void TpmrBrowseGrid::InvalidateRow() {
    DoInvalidate(FCurRow);
}
void TpmrBrowseGrid::InvalidateRows() {
    DoInvalidate(RowsRect());
}
void TpmrBrowseGrid::InvalidateCurrent() {
    DoInvalidate(FCurRow, FCurCol);
}

// ---------------------------------------------------------------- find

bool TpmrBrowseGrid::FindFirst(const std::string& Text) {
    // Column -1 makes the search start at column 0, so the very first cell is included.
    return FindNextFrom(Text, 0, -1);
}

// Searches after the given cell to the end of the report, without wrapping round. A hit moves the
// cursor there and scrolls it into view; a miss leaves the cursor alone.
bool TpmrBrowseGrid::FindNextFrom(const std::string& Text, Integer Row, Integer Col) {
    Integer row = std::max(Row, 0);
    Integer start = Row < 0 ? 0 : Col + 1;
    // The column offset applies to the first row alone. From row 3, column 2, the search covers
    // row 3 from column 3, then row 4 onwards from column 0.
    for (; row < DetailCount(); ++row, start = 0) {
        TpmrRow* current = ResultRow(row);
        const Integer found = current != nullptr ? current->Find(Text, std::max(start, 0)) : -1;
        if (found >= 0) {
            SetCurCell(row, found);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- painting

void TpmrBrowseGrid::DrawRow(TCanvas& Canvas, TpmrRow* Row, const TRect& R, const TRect& Clip, TPaintInfo Info) {
    Row->Paint(Canvas, R, Clip, Info);
}

// Rows must not be null. Paint ensures this by calling only for a band with height, which requires
// at least one child row.
void TpmrBrowseGrid::PaintBand(TCanvas& Canvas, TpmrRows* Rows, const TRect& Band, const TRect& Clip) {
    TPaintInfo info;
    info.MatchString = FMatchString;
    info.Init();
    info.FirstRow = 0;
    info.CurRow = FCurRow;
    info.CurCol = FCurCol;
    info.BackColor = Color();
    info.FontColor = clNone;
    info.RowCount = ChildCount(Rows);
    TRect r{Band.Left, Band.Top, Band.Right, Band.Top + RowHeight()};
    Integer index = 0;
    for (TpmrRow* row = Rows->First(); row != nullptr; row = row->Next(), ++index) {
        info.RowIndex = index;
        // A row outside the clip is not drawn, but the rectangle and index still advance so later
        // rows land in the right place.
        if (RectsMeet(r, Clip)) DrawRow(Canvas, row, r, Clip, info);
        r.Top = r.Bottom;
        r.Bottom += RowHeight();
    }
}

void TpmrBrowseGrid::PaintResultRows(TCanvas& Canvas, const TRect& Clip) {
    const TRect rows = RowsRect();
    TPaintInfo info;
    info.MatchString = FMatchString;
    info.Init();
    info.FirstRow = GetTopIndex();
    info.CurRow = FCurRow;
    info.CurCol = FCurCol;
    info.BackColor = Color();
    info.FontColor = clNone;
    // These options are set for result rows and not in PaintBand; CurRow counts result rows, so a
    // header row with the same index must not look selected.
    info.Options.Include(pntSelectCell);
    info.Options.Include(pntSelectRow);
    Integer bottom = rows.Top;
    for (Integer index = GetTopIndex(); index < DetailCount(); ++index) {
        const TRect r = RowRect(index);
        // Tops only increase, so the first row below the band or the clip ends the loop.
        if (r.Top >= rows.Bottom || r.Top >= Clip.Bottom) break;
        info.RowIndex = index;
        if (TpmrRow* row = ResultRow(index)) DrawRow(Canvas, row, r, Clip, info);
        bottom = r.Bottom;
    }
    // Clears the space below the last row, or the entire band when there are no rows. If the loop
    // stopped at the clip's lower edge, the fill starts there or below and changes nothing
    // visible.
    if (bottom < rows.Bottom) {
        Canvas.Brush().SetColor(Color());
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.FillRect({rows.Left, bottom, rows.Right, rows.Bottom});
    }
}

void TpmrBrowseGrid::Paint() {
    TCanvas* canvas = Canvas();
    if (canvas == nullptr) return;
    canvas->Font().Assign(Font());
    canvas->Brush().SetColor(Color());
    canvas->Brush().SetStyle(bsSolid);
    canvas->Pen().SetColor(clBlack);
    canvas->Pen().SetStyle(psSolid);
    const TRect clip = canvas->ClipRect();
    // During an update the rows may be half changed, so only the background is drawn.
    if (FReport == nullptr || IsUpdating()) {
        canvas->FillRect(ClientRect());
        return;
    }
    const TRect header = HeaderRect();
    if (header.Bottom > header.Top && RectsMeet(header, clip)) {
        PaintBand(*canvas, HeaderItems(), header, clip);
        // Each band is taken out of the clip once painted, so a partly scrolled result row can't
        // draw over it. This is why the bands come before the rows.
        canvas->ExcludeClipRect(header);
    }
    const TRect footer = FooterRect();
    if (footer.Bottom > footer.Top && RectsMeet(footer, clip)) {
        PaintBand(*canvas, FooterItems(), footer, clip);
        canvas->ExcludeClipRect(footer);
    }
    if (RectsMeet(RowsRect(), clip)) PaintResultRows(*canvas, clip);
}

// The sizing guides lie over everything the rows left.
void TpmrBrowseGrid::PaintOver() {
    TprmCustomScrollControl::PaintOver();
    TCanvas* canvas = Canvas();
    if (canvas == nullptr || FSizeGuides.empty()) return;
    // Paint leaves the header and footer excluded from the clip; without the reset the guides
    // would break off at the bands.
    canvas->ResetClip();
    canvas->Pen().SetColor(clBtnShadow);
    canvas->Pen().SetWidth(1);
    canvas->Pen().SetStyle(psSolid);
    for (const Integer x : FSizeGuides) {
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, ClientRect().Bottom);
    }
}

void TpmrBrowseGrid::SetSizeGuide(Integer Index, Integer X) {
    // A new slot is filled with X itself, so on first use the old position equals the new one and
    // no stray strip is invalidated. Index must not be negative.
    if (FSizeGuides.size() <= static_cast<size_t>(Index)) FSizeGuides.resize(static_cast<size_t>(Index) + 1, X);
    const Integer old = FSizeGuides[static_cast<size_t>(Index)];
    FSizeGuides[static_cast<size_t>(Index)] = X;
    const Integer bottom = ClientRect().Bottom;
    // The strip the line leaves and the strip it enters are both repainted, each one pixel wide,
    // which keeps dragging cheap.
    InvalidateClientRect({old, 0, old + 1, bottom});
    InvalidateClientRect({X, 0, X + 1, bottom});
}

// ---------------------------------------------------------------- mouse

void TpmrBrowseGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    if (IsUpdating()) return;
    FClkX = X;
    FClkY = Y;
    FState = pgsNone;
    const Integer row = YToRow(Y);
    if (row < 0) return;
    // The border test comes before the cell test, so grabbing a column edge doesn't move the
    // cursor.
    const Integer sizing = SizingCell(row, X);
    if (sizing >= 0) {
        BeginSizing(row, sizing);
        return;
    }
    const Integer col = XToCell(row, X);
    if (col < 0) return;
    SetCurCell(row, col);
    FState = pgsDown;
}

void TpmrBrowseGrid::BeginSizing(Integer Row, Integer Col) {
    const TRect r = CellRect(Row, Col);
    const bool rtl = UseRightToLeftAlignment();
    FClkRow = Row;
    FClkCol = Col;
    // FStartX is the edge being dragged and FColX the opposite one, which stays put. Reading right
    // to left swaps them. Guide 0 marks the fixed edge and guide 1 follows the mouse.
    FStartX = rtl ? r.Left : r.Right;
    FColX = rtl ? r.Right : r.Left;
    FOldX = FStartX;
    FState = pgsResizeCol;
    FCapturing = true;
    FSizeGuides.clear();
    SetSizeGuide(0, FColX);
    SetSizeGuide(1, FOldX);
}

void TpmrBrowseGrid::EndCapture() {
    FCapturing = false;
    // FState must still be pgsResizeCol here or the guides would stay on screen, so callers change
    // the state after this call, not before.
    if (FState != pgsResizeCol) return;
    for (const Integer x : FSizeGuides)
        InvalidateClientRect({x, 0, x + 1, ClientRect().Bottom});
    FSizeGuides.clear();
}

void TpmrBrowseGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    if (FState == pgsResizeCol) {
        // Dragging moves just the guide; the widths change once, on release.
        FOldX = X;
        SetSizeGuide(1, X);
        return;
    }
    if (Widget() == nullptr || IsUpdating()) return;
    const Integer row = YToRow(Y);
    // The same hit test as in MouseDown, so the split cursor appears exactly where a press would
    // start sizing.
    if (row >= 0 && SizingCell(row, X) >= 0)
        Widget()->setCursor(Qt::SplitHCursor);
    else
        Widget()->unsetCursor();
}

void TpmrBrowseGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    // The state is remembered before EndCapture removes the guides. The resize is the distance
    // from the edge's first position: an edge at 200 released at 230 gives 30.
    const bool sizing = FState == pgsResizeCol;
    if (sizing) FOldX = X;
    EndCapture();
    if (sizing) SizeColumn(FOldX - FStartX);
    FState = pgsNone;
}

void TpmrBrowseGrid::DblClick() {
    // A double click on a border drops the drag begun by its press without changing a width.
    if (FCapturing) {
        EndCapture();
        FState = pgsNone;
    }
    if (FReport != nullptr && Cell() != nullptr) FReport->PerformDefaultChain(Cell());
}

// ---------------------------------------------------------------- column sizing

void TpmrBrowseGrid::SizeColumn(Integer Delta) {
    const TRect rows = RowsRect();
    if (Delta == 0 || rows.Width() <= 0) return;
    TpmrRow* row = ResultRow(FClkRow);
    TkvrCell* cell = row != nullptr ? row->GetCellByIndex(FClkCol) : nullptr;
    TkvrDesignRow* designRow = row != nullptr ? row->DesignRow() : nullptr;
    // The last cell has no neighbour to trade width with, so it can't be sized from its trailing
    // edge.
    if (cell == nullptr || designRow == nullptr || cell->Next() == nullptr) return;
    const Integer delta = pmrCtrls::DesignDelta(Delta, designRow->SumWidth(), rows.Width());
    // The width belongs to the design cell, not to the clicked row's own cell, so the whole grid
    // is repainted and not just that row.
    if (pmrCtrls::ResizeCells(cell->DesignCell(), delta, UseRightToLeftAlignment())) DoInvalidate();
}

// The sizing keys act on the current cell; the wider key widens in both
// directions.
void TpmrBrowseGrid::SizeByKey(Integer Delta) {
    FClkRow = FCurRow;
    FClkCol = FCurCol;
    FState = pgsDown;
    // ResizeCells flips the sign again for right to left, so the two cancel out: 1 becomes -1 here
    // and 1 there, and the current cell still grows.
    SizeColumn(UseRightToLeftAlignment() ? -Delta : Delta);
}

// ---------------------------------------------------------------- keys

void TpmrBrowseGrid::KeyDown(Word& Key, TShiftState Shift) {
    // A key press cancels a running drag without resizing, then is handled as usual.
    if (FCapturing) {
        EndCapture();
        FState = pgsNone;
    }
    TprmCustomScrollControl::KeyDown(Key, Shift);
    // A key that the base class has set to zero counts as used and goes no further.
    if (Key != 0) ProcessKey(Key, Shift);
}

bool TpmrBrowseGrid::ProcessKey(Word& Key, TShiftState Shift) {
    TKeyAction action = prmGrids::KeyStateToKeyEvent(Key, Shift);
    if (action.Key == kvNone || !HandleKeyEvent(action)) return false;
    // Zeroing the key marks it as consumed; an unhandled key keeps its value for the caller.
    Key = 0;
    return true;
}

bool TpmrBrowseGrid::HandleKeyEvent(TKeyAction& Action) {
    Integer row = 0;
    Integer col = 0;
    // An empty report gives a last row of -1, which SetCurCell brings back to 0.
    const pmrCtrls::TCursorMove from{FCurRow, FCurCol, DetailCount() - 1, CellCount(FCurRow) - 1,
                                     UseRightToLeftAlignment()};
    if (pmrCtrls::CursorTarget(Action.Key, from, row, col)) {
        SetCurCell(row, col);
        Action.Key = kvNone;
        return true;
    }
    switch (Action.Key) {
    case kvPageUp:
        // A page is the number of completely visible rows; overshooting either end is clamped by
        // SetCurCell.
        SetCurCell(FCurRow - GetVCompletedItems(), FCurCol);
        break;
    case kvPageDown:
        SetCurCell(FCurRow + GetVCompletedItems(), FCurCol);
        break;
    case kvCopy:
        CopyCell();
        break;
    case kvWordLeft:
        SizeByKey(1);
        break;
    case kvWordRight:
        SizeByKey(-1);
        break;
    case kvSelectRow:
        SelectCurrent(true);
        break;
    case kvReturn:
    case kvDelete:
    case kvEdit:
        break;
    default:
        return false;
    }
    Action.Key = kvNone;
    return true;
}

// ---------------------------------------------------------------- commands

std::string TpmrBrowseGrid::RowText(TpmrRow* Row) const {
    std::string text;
    for (TkvrCell* cell = Row->First(); cell != nullptr; cell = cell->Next()) {
        // Tabs go between cells and not after the last, so the text pastes as columns into a
        // spreadsheet.
        if (cell != Row->First()) text += '\t';
        text += cell->DisplayText();
    }
    return text;
}

void TpmrBrowseGrid::CopyCell() {
    if (TkvrCell* cell = Cell()) prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, cell->DisplayText());
}

void TpmrBrowseGrid::CopyRow() {
    if (TpmrRow* row = Row()) prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, RowText(row));
}

void TpmrBrowseGrid::CopyAll() {
    const TpmrRows* rows = DetailItems();
    if (rows == nullptr) return;
    std::string text;
    for (TpmrRow* row = rows->First(); row != nullptr; row = row->Next()) {
        // Line breaks separate the rows, with none at the end. Header and footer rows are not part
        // of the copy.
        if (row != rows->First()) text += "\r\n";
        text += RowText(row);
    }
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, text);
}

// A row leaves its section's run list before its owner frees it.
void TpmrBrowseGrid::FreeRow(TpmrRow* Row) {
    if (TkvrSection* section = Row->TkvrRow::Section()) section->Rows()->Remove(Row);
    // Row must not be used after this. The row index is out of date too, so callers rebuild it
    // once they have finished removing.
    DetailItems()->Remove(Row);
}

void TpmrBrowseGrid::RowsChanged() {
    // The index is rebuilt first because CellCount below looks the current row up through it. A
    // report must be set.
    FReport->RowsIndex()->Build();
    FCurRow = std::clamp(FCurRow, 0, std::max(DetailCount() - 1, 0));
    FCurCol = std::clamp(FCurCol, 0, std::max(CellCount(FCurRow) - 1, 0));
    SetTopIndex(GetTopIndex());
    UpdateScrollBars();
    DoInvalidate();
}

void TpmrBrowseGrid::DeleteRow() {
    TpmrRow* row = Row();
    if (row == nullptr) return;
    // This needs the row's cells, so it comes before the row is freed.
    row->DescaleCells();
    FreeRow(row);
    // The cursor keeps its index, so the following row becomes current. Deleting the last of 10
    // rows moves it from 9 to 8.
    RowsChanged();
}

void TpmrBrowseGrid::GroupByCurrent() {
    TkvrCell* cell = Cell();
    if (cell == nullptr || FReport == nullptr) return;
    // While the report regroups its rows, the update state keeps Paint, mouse presses and hover
    // tests away from them.
    BeginUpdate();
    FReport->GroupBy(cell);
    EndUpdate();
    RowsChanged();
}

void TpmrBrowseGrid::SortCurrent(bool Descending) {
    TkvrCell* cell = Cell();
    if (cell == nullptr) return;
    // No null test is needed, because a current cell exists only when there are detail rows.
    DetailItems()->Sort(cell, Descending);
    DoInvalidate();
}

void TpmrBrowseGrid::SelectCurrent(bool Select) {
    TpmrRow* row = Row();
    if (row == nullptr) return;
    row->SetSelected(Select);
    // The row is repainted before the cursor steps down. On the last row SetCurCell does nothing,
    // so this call alone shows the new mark.
    InvalidateRow();
    SetCurCell(FCurRow + 1, FCurCol);
}

// Calls the test once per row in list order and stores its answer, so each call replaces the
// former selection. The test runs before the row is changed and can still read its old state.
void TpmrBrowseGrid::SelectRows(const std::function<bool(TpmrRow* Row)>& Selected) {
    TpmrRows* rows = DetailItems();
    if (rows == nullptr) return;
    BeginUpdate();
    for (TpmrRow* row = rows->First(); row != nullptr; row = row->Next())
        row->SetSelected(Selected(row));
    EndUpdate();
}

void TpmrBrowseGrid::SelectAll(bool Select) {
    SelectRows([Select](TpmrRow*) { return Select; });
}

void TpmrBrowseGrid::SelectMatching(const std::string& Text) {
    SelectRows([&Text](TpmrRow* Row) { return Row->Find(Text, 0) >= 0; });
}

void TpmrBrowseGrid::SelectText() {
    std::string text;
    // Cancelling or entering nothing leaves the selection as it was.
    if (!prmClasses::MsgBox()->MsgInput(text, prmLangs::_("reports->msgEnterText")) || text.empty()) return;
    SelectMatching(text);
}

void TpmrBrowseGrid::SelectFromCurrent() {
    if (Row() == nullptr) return;
    Integer index = 0;
    const Integer from = FCurRow;
    // The counter depends on SelectRows visiting rows in order, and it must stand left of the or
    // so that it advances for each row. From row 3, rows 0 to 2 keep their state and the rest
    // become selected.
    SelectRows([&](TpmrRow* Row) { return index++ >= from || Row->Selected(); });
}

void TpmrBrowseGrid::SelectLike() {
    TkvrCell* cell = Cell();
    if (cell == nullptr) return;
    const std::string text = cell->DisplayText();
    // A blank current cell leaves the existing selection alone.
    if (!text.empty()) SelectMatching(text);
}

void TpmrBrowseGrid::SelectInverse() {
    SelectRows([](TpmrRow* Row) { return !Row->Selected(); });
}

// Removes the rows whose selection equals the argument, so false deletes the unselected ones.
void TpmrBrowseGrid::DeleteSelected(bool Selected) {
    TpmrRows* rows = DetailItems();
    if (rows == nullptr) return;
    BeginUpdate();
    for (TpmrRow* row = rows->Last(); row != nullptr;) {
        // The neighbour is fetched before FreeRow, since the row's links can't be read afterwards.
        TpmrRow* prior = row->Prior();
        if (row->Selected() == Selected) FreeRow(row);
        row = prior;
    }
    // Must precede EndUpdate, which restores the cursor and looks up its row through the index.
    FReport->RowsIndex()->Build();
    FSaveRow = std::clamp(FSaveRow, 0, std::max(DetailCount() - 1, 0));
    EndUpdate();
    RowsChanged();
}

void TpmrBrowseGrid::ToggleHidden(TpmrDesignCell* DesignCell) {
    if (DesignCell == nullptr || FReport == nullptr) return;
    DesignCell->SetHidden(!DesignCell->Hidden());
    // The report's browsers are refreshed because the design cell is shared through the report;
    // the repaint below covers this grid even without such a list.
    if (FReport->Browsers() != nullptr) FReport->Browsers()->ReportFinish();
    DoInvalidate();
}

// ---------------------------------------------------------------- the cell menu

void TpmrBrowseGrid::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    TprmCustomScrollControl::DoBuildMenu(MousePos, Handled);
    // The menu holder is shared, so entries left from an earlier menu are removed before new ones
    // are added.
    prmEngines::MenuHolder()->Clear();
    const auto add = [](const std::string& Caption, std::function<void()> Run, const std::string& Name = {},
                        const std::string& Parent = {}, bool SubMenu = false, Integer ShortCut = 0) {
        pmrCtrls::AddMenuEntry(Caption, std::move(Run), Name, Parent, SubMenu, ShortCut);
    };
    add("reports->CopyCellMnu", [this] { CopyCell(); });
    add("reports->CopyRowMnu", [this] { CopyRow(); });
    add("reports->CopyAllMnu", [this] { CopyAll(); });
    add("reports->DeleteRowMnu", [this] { DeleteRow(); });
    add("reports->mnuGroupBy", [this] { GroupByCurrent(); });
    add("-", nullptr);
    // A submenu heading has no action of its own; later entries attach to it by giving its name as
    // their parent.
    add("reports->mnuSort", nullptr, "Sort", {}, true);
    add(
        "reports->mnuSortUp", [this] { SortCurrent(false); }, {}, "Sort");
    add(
        "reports->mnuSortDown", [this] { SortCurrent(true); }, {}, "Sort");
    add("-", nullptr);
    add("reports->mnuSelect", nullptr, "Select", {}, true);
    add(
        "reports->mnuSelectCurrent", [this] { SelectCurrent(true); }, {}, "Select", false,
        prmGrids::TextToShortCut("Alt+F2"));
    add(
        "reports->mnuSelectAll", [this] { SelectAll(true); }, {}, "Select");
    add(
        "reports->mnuSelectText", [this] { SelectText(); }, {}, "Select");
    add(
        "reports->mnuSelectFromCurrent", [this] { SelectFromCurrent(); }, {}, "Select");
    add(
        "reports->mnuSelectLike", [this] { SelectLike(); }, {}, "Select");
    add(
        "reports->mnuUnSelect", [this] { SelectCurrent(false); }, {}, "Select");
    add(
        "reports->mnuUnSelectAll", [this] { SelectAll(false); }, {}, "Select");
    add(
        "reports->mnuSelectInverse", [this] { SelectInverse(); }, {}, "Select");
    add(
        "reports->mnuDeleteSelected", [this] { DeleteSelected(true); }, {}, "Select");
    add(
        "reports->mnuDeleteUnSelected", [this] { DeleteSelected(false); }, {}, "Select");
    add("reports->mnuHide", nullptr, "Hide", {}, true);
    add("reports->mnuShow", nullptr, "Show", {}, true);
    if (FReport != nullptr) {
        const std::unique_ptr<TkvrDesignCellList> cells = FReport->Sections()->EnumCells();
        for (Int64 i = 0; i < cells->Count(); ++i) {
            auto* designCell = dynamic_cast<TpmrDesignCell*>(cells->Items(i));
            if (designCell == nullptr) continue;
            // A visible cell is listed under Hide and a hidden one under Show. The entry keeps the
            // raw pointer, so the design cell must still exist when the entry is chosen; the list
            // freed at the end of this block is not needed by then.
            add(
                designCell->DisplayText() + "{$t-}", [this, designCell] { ToggleHidden(designCell); }, {},
                designCell->Hidden() ? "Show" : "Hide");
        }
        // The report adds its own entries for the current cell last, after the grid's commands.
        if (TkvrCell* cell = Cell(); cell != nullptr && cell->DesignCell() != nullptr)
            FReport->BuildCellMenu(cell, dynamic_cast<TpmrLayout*>(cell->Layout()));
    }
    Handled = true;
}

void TpmrBrowseGrid::ShowBuildMenu(TPoint MousePos) {
    prmEngines::MenuHolder()->Popup(this, MousePos.X, MousePos.Y);
}
