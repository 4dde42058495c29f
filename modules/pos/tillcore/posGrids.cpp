/*
 * Paints rows and headers by turning the visible columns into percentages and walking them across
 * the rectangle. For each cell, PaintRow asks the virtual GetCellInfo for the content and hands it
 * to the column's PaintCell. TposGrid answers from stored cells, found by column position, while
 * TposVirtualGrid passes the question to its handler or events, by column ID. Columns pass colours
 * along through the canvas brush and pen, so the order of the painting calls matters.
 */
#include "modules/pos/tillcore/posGrids.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- columns

TposCustomColumn::TposCustomColumn(TposCustomColumns* AColumns) : FColumns(AColumns) {
    // The list takes ownership during construction, so such a column must be created with new and
    // never deleted by its creator. Without a list the index stays 0 and the caller keeps
    // ownership.
    if (FColumns) FIndex = FColumns->Append(this);
}

void TposCustomColumn::SetVisible(bool Value) {
    if (FVisible == Value) return;
    FVisible = Value;
    // Only a real change invalidates the grid; a column without a list or grid just stores the
    // flag.
    if (FColumns && FColumns->Grid()) FColumns->Grid()->Invalidate();
}

bool TposCustomColumn::UseRightToLeft() const {
    const bool grid = FColumns && FColumns->Grid() && FColumns->Grid()->UseRightToLeft();
    return RTLModeToRTL(grid, FRightToLeftMode);
}

// Uses the grid's direction rather than the column's own mode, because the separator must face the
// neighbour that the grid's walk places next. The pen must already be set. For a cell 0..50 by
// 0..20 read left to right, the lines run at x = 49 and y = 19.
void TposCustomColumn::PaintGridLines(TCanvas& Canvas, const TRect& Rect, bool LastCell) const {
    const bool rtl = FColumns && FColumns->Grid() && FColumns->Grid()->UseRightToLeft();
    const Integer l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
    if (rtl) {
        // The last cell has no neighbour, so the pen starts directly on the bottom line and the
        // separator is left out.
        if (LastCell) {
            Canvas.MoveTo(l, b - 1);
        } else {
            Canvas.MoveTo(l, t);
            Canvas.LineTo(l, b - 1);
        }
        Canvas.LineTo(r, b - 1);
    } else {
        if (LastCell) {
            Canvas.MoveTo(r - 1, b - 1);
        } else {
            Canvas.MoveTo(r - 1, t);
            Canvas.LineTo(r - 1, b - 1);
        }
        Canvas.LineTo(l, b - 1);
    }
}

// Fills with the brush colour and draws lines with the pen colour found on the canvas;
// TposCustomGrid::PaintHeader sets both beforehand.
void TposCustomColumn::PaintHeader(TCanvas& Canvas, const TRect& Rect, TColor /*Color*/, bool LastCell) {
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(Rect);
    PaintGridLines(Canvas, Rect, LastCell);
    TposTextStyle style;
    style.Alignment = taCenter;
    style.Layout = tlCenter;
    style.SingleLine = true;
    style.Clipping = true;
    style.Opaque = false;
    style.AutoFit = fitAuto;
    style.RightToLeft = FColumns && FColumns->Grid() && FColumns->Grid()->UseRightToLeft();
    TposTheme& theme = posThemes::Theme();
    theme.PaintText(Canvas, FTitle, TposTheme::CalcTextMargin(Rect, 1), clDefault, Canvas.Brush().Color(), style);
}

void TposCustomColumn::PaintCell(TCanvas& Canvas, const TposCellInfo& ACell, Integer /*Row*/, const TRect& Rect,
                                 TColor vColor, bool LastCell) {
    // clDefault means the cell has no colour of its own and takes the row's.
    const TColor brush = ACell.Color == clDefault ? vColor : ACell.Color;
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(brush);
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetColor(posUtils::Lighten(brush, -25));
    Canvas.FillRect(Rect);
    PaintGridLines(Canvas, Rect, LastCell);
}

void TposTextColumn::PaintCell(TCanvas& Canvas, const TposCellInfo& ACell, Integer Row, const TRect& Rect,
                               TColor vColor, bool LastCell) {
    // The base call comes first: it fills the cell, which would otherwise cover the text, and
    // leaves the cell's colour in the brush, which PaintText receives below.
    TposCustomColumn::PaintCell(Canvas, ACell, Row, Rect, vColor, LastCell);
    TposTextStyle style;
    style.Layout = tlCenter;
    style.SingleLine = true;
    style.Clipping = true;
    style.Opaque = false;
    style.RightToLeft = UseRightToLeft();
    style.Alignment = Alignment();
    // BidiAlignment gets nothing but the style, so direction and alignment must both be set before
    // this call.
    posUtils::BidiAlignment(style);
    TRect r = Rect;
    posUtils::InflateRect(r, -2, -2);
    posThemes::Theme().PaintText(Canvas, rtl::VarToStr(ACell.Value), r, clDefault, Canvas.Brush().Color(), style);
}

// The value is judged by its trimmed text: "true", "1", "-1" and "0.5" count as checked, while "0"
// and text that is neither a number nor "True" do not.
bool TposCheckedColumn::IsChecked(const Variant& Value) {
    const std::string text = rtl::Trim(rtl::VarToStr(Value));
    if (rtl::SameText(text, "True")) return true;
    double number = 0;
    return rtl::TryStrToFloat(text, number) && number != 0;
}

void TposCheckedColumn::PaintCell(TCanvas& Canvas, const TposCellInfo& ACell, Integer Row, const TRect& Rect,
                                  TColor vColor, bool LastCell) {
    TposCustomColumn::PaintCell(Canvas, ACell, Row, Rect, vColor, LastCell);
    if (IsChecked(ACell.Value))
        posDraws::DrawShape(Canvas, Rect, shpCheck, false, true, UseRightToLeft(), 0,
                            posThemes::Theme().CalcTextColor(vColor));
}

Integer TposCustomColumns::Append(TposCustomColumn* Column) {
    FItems.emplace_back(Column);
    return Integer(FItems.size()) - 1;
}

TposTextColumn* TposCustomColumns::Add(Integer vID, const std::string& vName, const std::string& vTitle,
                                       TAlignment vAlignment, TRightToLeftMode vRightToLeftMode, double AWidth,
                                       bool AVisible) {
    // The constructor already appends the column, so it must not be appended again. The returned
    // pointer stays valid until the list is cleared or destroyed.
    auto* column = new TposTextColumn(this); // owned by the list
    column->SetID(vID);
    column->SetTitle(vTitle);
    column->SetName(vName);
    column->SetWidth(AWidth);
    column->SetAlignment(vAlignment);
    column->SetRightToLeftMode(vRightToLeftMode);
    column->SetVisible(AVisible);
    return column;
}

// Searches in list order and returns the first match. IDs are not checked for duplicates when
// columns are added, so a later column with the same ID is not found here.
TposCustomColumn* TposCustomColumns::ByID(Integer vID, bool vSafe) const {
    for (const auto& column : FItems)
        if (column->ID() == vID) return column.get();
    if (vSafe) return nullptr;
    throw Exception("Column not found: " + std::to_string(vID));
}

TposCustomColumn* TposCustomColumns::ByName(const std::string& vName, bool vSafe) const {
    for (const auto& column : FItems)
        if (rtl::SameText(column->Name(), vName)) return column.get();
    if (vSafe) return nullptr;
    throw Exception("Column not found: " + vName);
}

// IDs without a column are ignored, and an empty vArr hides every column.
void TposCustomColumns::MakeVisible(const std::vector<Integer>& vArr) {
    for (const auto& column : FItems)
        column->SetVisible(std::find(vArr.begin(), vArr.end(), column->ID()) != vArr.end());
}

double TposVisibleColumns::SumWidth() const {
    double sum = 0;
    for (const auto& item : Items)
        sum += item.Width;
    return sum;
}

// ---------------------------------------------------------------- grid

TposCustomGrid::TposCustomGrid() {
    // A virtual call inside a constructor does not reach descendants, so this runs the
    // CreateColumns of this class and makes a TposColumns.
    FColumns = CreateColumns();
    SetShowHeader(true);
}

TposCustomGrid::~TposCustomGrid() {
    FColumns.reset();
}

std::unique_ptr<TposCustomColumns> TposCustomGrid::CreateColumns() {
    return std::make_unique<TposColumns>(this);
}

void TposCustomGrid::InitColumns() {
    if (!Designing()) DoInitColumns();
}

void TposCustomGrid::SetCellMargin(Integer Value) {
    if (FCellMargin == Value) return;
    FCellMargin = Value;
    Repaint();
}

void TposCustomGrid::UpdateVisible(const std::vector<Integer>& vColumns, bool Visible) {
    BeginUpdate();
    // Every column first gets the opposite state: UpdateVisible({3}, true) leaves only column 3
    // shown, and with false only column 3 is hidden.
    for (Integer i = 0; i < FColumns->Count(); ++i)
        FColumns->Items(i)->SetVisible(!Visible);
    for (Integer id : vColumns)
        if (TposCustomColumn* column = FColumns->ByID(id, true)) column->SetVisible(Visible);
    EndUpdate();
}

// Asks for the first column in the list, even when it is hidden. Returns 0 without columns or a
// current row.
Integer TposCustomGrid::CurrentData() {
    if (FColumns->Count() == 0 || ItemIndex() == -1) return 0;
    TposCellInfo info;
    GetCellInfo(FColumns->Items(0), ItemIndex(), info);
    return info.Data;
}

// Only visible widths enter the sum, so the remaining columns share the whole row when one is
// hidden. Widths that sum to 0 leave each share at 0, which the painters test for before walking.
std::unique_ptr<TposVisibleColumns> TposCustomGrid::CreateVisibleColumns() {
    auto visible = std::make_unique<TposVisibleColumns>();
    double sum = 0;
    for (Integer i = 0; i < FColumns->Count(); ++i) {
        TposCustomColumn* column = FColumns->Items(i);
        if (!column->Visible()) continue;
        visible->Items.push_back({column->Index(), 0, column});
        sum += column->Width();
    }
    if (sum == 0 || visible->Items.empty()) return visible;
    double total = 0;
    for (auto& item : visible->Items) {
        // Shares are rounded to whole per cents, so they may miss 100. Three equal columns give 33
        // each, 99 in total, and the last one becomes 34.
        item.Width = std::nearbyint(item.Column->Width() * 100 / sum);
        total += item.Width;
    }
    if (total != 100) visible->Items.back().Width += 100 - total;
    return visible;
}

namespace {

// Walks the visible columns across Rect, the first one at the reading
// side's edge; Paint gets each cell and whether it is the last. Answers the
// last cell (Rect itself cut to nothing when there is none).
template <typename TPaint>
TRect WalkCells(const TposVisibleColumns& Visible, const TRect& Rect, bool RightToLeft, TPaint&& Paint) {
    // This is the divisor below, so callers must rule out a sum of 0 first.
    const double sum = Visible.SumWidth();
    const double width = Rect.Width();
    TRect cell = Rect;
    if (RightToLeft)
        cell.Left = Rect.Right;
    else
        cell.Right = Rect.Left;
    for (Integer i = 0; i < Visible.Count(); ++i) {
        const TposVisibleColumn& entry = Visible.Items[size_t(i)];
        const Integer p = Integer(std::nearbyint(width * entry.Width / sum));
        if (RightToLeft) {
            cell.Right = cell.Left;
            cell.Left = std::max(cell.Right - p, Rect.Left);
        } else {
            cell.Left = cell.Right;
            // The limit stops rounding from running past Rect: two halves of 103 round to 52 each,
            // and the second is cut to 51. Halves of 101 round to 50 each and leave one pixel
            // over.
            cell.Right = std::min(cell.Left + p, Rect.Right);
        }
        Paint(entry, cell, i == Visible.Count() - 1);
    }
    return cell;
}

} // namespace

void TposCustomGrid::PaintRow(TCanvas& Canvas, Integer Row, const TRect& Rect, TColor Color) {
    const std::unique_ptr<TposVisibleColumns> visible = CreateVisibleColumns();
    // Widths that sum to nothing cannot cut the row: it is painted plain.
    if (visible->Count() == 0 || visible->SumWidth() <= 0) {
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.Brush().SetColor(Color);
        Canvas.FillRect(Rect);
        return;
    }
    WalkCells(*visible, Rect, UseRightToLeft(), [&](const TposVisibleColumn& Entry, const TRect& Cell, bool Last) {
        // A new info for each cell keeps values from the previous one out. The row colour is
        // filled in first, so a source that sets no colour keeps it.
        TposCellInfo info;
        info.Color = Color;
        GetCellInfo(Entry.Column, Row, info);
        Entry.Column->PaintCell(Canvas, info, Row, Cell, Color, Last);
        if (info.StrikeThrough) {
            // The line is drawn after the cell so that the fill does not cover it; a cell from 10
            // to 30 gets it at y = 20.
            const Integer y = Cell.Top + (Cell.Bottom - Cell.Top) / 2;
            Canvas.Pen().SetStyle(psSolid);
            Canvas.Pen().SetWidth(2);
            Canvas.Pen().SetColor(clRed);
            Canvas.MoveTo(Cell.Left + 2, y);
            Canvas.LineTo(Cell.Right - 2, y);
            Canvas.Pen().SetWidth(1);
        }
    });
}

void TposCustomGrid::PaintHeader(TCanvas& Canvas, const TRect& Rect, TColor Color) {
    Canvas.Pen().SetColor(posUtils::Lighten(Color, -25));
    Canvas.Pen().SetStyle(psSolid);
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Color);
    const std::unique_ptr<TposVisibleColumns> visible = CreateVisibleColumns();
    if (visible->Count() == 0 || visible->SumWidth() <= 0) {
        Canvas.FillRect(Rect);
        return;
    }
    const bool rtl = UseRightToLeft();
    const TRect last =
        WalkCells(*visible, Rect, rtl, [&](const TposVisibleColumn& Entry, const TRect& Cell, bool Last) {
            // The column fills with the current brush, so the colour is set again before each
            // title in case painting the previous one changed it.
            Canvas.Brush().SetColor(Color);
            Entry.Column->PaintHeader(Canvas, Cell, Color, Last);
        });
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Color);
    // Rounded widths can stop short of the far edge; this fills the rest, on the left when reading
    // right to left.
    if (rtl)
        Canvas.FillRect({Rect.Left, Rect.Top, last.Left, Rect.Bottom});
    else
        Canvas.FillRect({last.Right, Rect.Top, Rect.Right, Rect.Bottom});
}

void TposCustomGrid::PaintInner(TCanvas& Canvas, const TRect& R, TColor Color) {
    // The list paints first because the header is then drawn over the top ItemHeight pixels.
    TposCustomList::PaintInner(Canvas, R, Color);
    if (!ShowHeader()) return;
    TRect header = R;
    header.Bottom = header.Top + ItemHeight();
    // The parameter Color hides the method of the same name, so this-> is needed to reach the
    // grid's own colour.
    PaintHeader(Canvas, header, posThemes::Theme().CalcBorderColor(this->Color()));
}

// ---------------------------------------------------------------- owned rows

TposCell* TposGridRowCells::Add(std::unique_ptr<TposCell> ACell) {
    // ACell must not be null. Its parent is set before the move, after which ACell is empty.
    ACell->FParent = this;
    FItems.push_back(std::move(ACell));
    return FItems.back().get();
}

TposCell* TposGridRowCells::Add(const Variant& AValue) {
    TposCell* cell = Add();
    cell->SetValue(AValue);
    return cell;
}

TposGridRows* TposGridRow::Rows() const {
    return static_cast<TposGridRows*>(Parent());
}

void TposGridRow::Paint(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor BackColor, bool /*RightToLeft*/) {
    if (TposGridRows* rows = Rows(); rows && rows->Grid()) rows->Grid()->PaintRow(Canvas, Index, Rect, BackColor);
}

TposGridRow* TposGridRows::Add() {
    // The cast relies on CreateItem returning a TposGridRow, so an override must return that class
    // or a descendant.
    auto* row = static_cast<TposGridRow*>(CreateItem().release());
    row->SetParent(this);
    Update();
    return row;
}

void TposGridRows::PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool RightToLeft) {
    Items(Index)->Paint(Canvas, Index, Rect, Color, RightToLeft);
}

std::unique_ptr<TposCustomListItem> TposGridRows::CreateItem() {
    return std::make_unique<TposGridRow>();
}

TposGrid::TposGrid() {
    CreateItems();
    InitColumns();
}

std::unique_ptr<TposItems> TposGrid::DoCreateItems() {
    return std::make_unique<TposGridRows>(this);
}

void TposGrid::GetCellInfo(TposCustomColumn* Column, Integer Row, TposCellInfo& Info) {
    TposGridRows& rows = Items();
    if (Row < rows.Count()) {
        TposGridRowCells& cells = rows.Items(Row)->Items();
        // A row may have fewer cells than there are columns; Info then stays as the caller
        // prepared it, with the row's colour.
        if (Column->Index() < cells.Count()) {
            const TposCell* cell = cells.Items(Column->Index());
            Info.Value = cell->Value();
            Info.Color = cell->Color();
        }
    } else {
        Info.Value = Variant(std::string());
        Info.Color = clWhite;
    }
}

// ---------------------------------------------------------------- virtual rows

Integer TposVirtualRows::GetCount() const {
    Integer count = 0;
    if (TposGridHandler* handler = FGrid->GridHandler())
        handler->GetCount(FGrid, count);
    else
        FGrid->ItemsGetCount(count);
    return count;
}

Integer TposVirtualRows::GetItemIndex() const {
    Integer index = -1;
    if (TposGridHandler* handler = FGrid->GridHandler())
        handler->GetItemIndex(FGrid, index);
    else
        FGrid->ItemsGetIndex(index);
    return index;
}

void TposVirtualRows::SetItemIndexValue(Integer Value) {
    if (TposGridHandler* handler = FGrid->GridHandler()) {
        // The old index is read before the handler is told, since afterwards the comparison could
        // no longer detect a change.
        const Integer old = GetItemIndex();
        handler->SetItemIndex(FGrid, Value);
        // Without a handler ItemsSetIndex has told already: one notice a change.
        if (old != Value && FGrid->OnItemIndexChanged) FGrid->OnItemIndexChanged(FGrid);
    } else {
        FGrid->ItemsSetIndex(Value);
    }
}

void TposVirtualRows::PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool /*RightToLeft*/) {
    FGrid->PaintRow(Canvas, Index, Rect, Color);
}

TposVirtualGrid::TposVirtualGrid() {
    CreateItems();
    InitColumns();
}

std::unique_ptr<TposItems> TposVirtualGrid::DoCreateItems() {
    return std::make_unique<TposVirtualRows>(this);
}

void TposVirtualGrid::GetCellInfo(TposCustomColumn* Column, Integer Row, TposCellInfo& Info) {
    // The source gets the column's ID, not its position, and always 0 as the Column argument. With
    // a handler set, OnGetCell is not called.
    if (TposGridHandler* handler = GridHandler())
        handler->GetCell(this, Column->ID(), Row, 0, Info);
    else if (OnGetCell)
        OnGetCell(this, Column->ID(), Row, 0, Info);
}

void TposVirtualGrid::HandlerChanged() {
    TposCustomGrid::HandlerChanged();
    // Destroys the previous columns, so pointers to them become invalid. Without a new grid
    // handler the list stays empty here.
    Columns().Clear();
    if (TposGridHandler* handler = GridHandler()) handler->CreateColumns(this);
}

void TposVirtualGrid::ReCreateColumns() {
    BeginUpdate();
    Columns().Clear();
    // Calls DoInitColumns directly, so the Designing() test in InitColumns does not apply, and the
    // handler is not asked for columns.
    DoInitColumns();
    EndUpdate();
}

void TposVirtualGrid::ItemsGetCount(Integer& Count) {
    if (OnGetCount) OnGetCount(this, Count);
}

void TposVirtualGrid::ItemsGetIndex(Integer& Index) {
    if (OnGetItemIndex) OnGetItemIndex(this, Index);
}

void TposVirtualGrid::ItemsSetIndex(Integer Index) {
    Integer old = -1;
    ItemsGetIndex(old);
    if (OnSetItemIndex) OnSetItemIndex(this, Index);
    // Compares the requested index with the one read before the setter ran; without OnGetItemIndex
    // the old one counts as -1.
    if (Index != old && OnItemIndexChanged) OnItemIndexChanged(this);
}
