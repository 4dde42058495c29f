// The grid's geometry: the rectangles of its areas, rows, columns and cells,
// hit-testing, and the scrolling contract with the scroll control. Positions
// run from the leading side: the left one, or the right one right to left.

#include "framework/grids/prmGrids.h"

#include <algorithm>

namespace prmGrids {

// Zero width or height counts as empty, and so does a rectangle turned inside out, which shrinking
// or intersecting can produce.
bool IsEmptyRect(const TRect& R) {
    return R.Right <= R.Left || R.Bottom <= R.Top;
}

// Rectangles that merely touch do not intersect: 0 to 10 and 10 to 20 give 10 to 10, which is
// empty. Such a result is returned as all zeros, so callers never see an inverted rectangle.
TRect IntersectRects(const TRect& A, const TRect& B) {
    TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    return IsEmptyRect(r) ? TRect{} : r;
}

bool RectsMeet(const TRect& A, const TRect& B) {
    return !IsEmptyRect(IntersectRects(A, B));
}

// The right and bottom edges are outside. A point on the border between two neighbouring cells
// thus belongs to exactly one of them.
bool PtInRect(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Negative amounts shrink the rectangle, as ShowEdit does to fit the editor into its cell. Nothing
// stops a small rectangle from turning inside out.
TRect InflatedRect(const TRect& R, Integer DX, Integer DY) {
    return {R.Left - DX, R.Top - DY, R.Right + DX, R.Bottom + DY};
}

} // namespace prmGrids

using prmGrids::IsEmptyRect;

namespace {
// R less a strip of Width on the leading side.
TRect WithoutLeading(TRect R, Integer Width, bool RightToLeft) {
    if (RightToLeft)
        R.Right -= Width;
    else
        R.Left += Width;
    return R;
}

// The strip of Width on the leading side of R.
TRect LeadingStrip(TRect R, Integer Width, bool RightToLeft) {
    if (RightToLeft)
        R.Left = R.Right - Width;
    else
        R.Right = R.Left + Width;
    return R;
}
} // namespace

// --- areas --------------------------------------------------------------------------------

TRect TprmCustomGrid::IndicatorRect() {
    if (!FShowIndicator) return {};
    // The strip runs the full height of the grid, beside the header and footer too.
    return LeadingStrip(GridRect(), FIndicatorWidth, UseRightToLeftAlignment());
}

TRect TprmCustomGrid::HeaderRect() {
    if (!FShowHeader) return {};
    TRect r = GridRect();
    r.Bottom = r.Top + FRowHeight;
    return FShowIndicator ? WithoutLeading(r, FIndicatorWidth, UseRightToLeftAlignment()) : r;
}

TRect TprmCustomGrid::FooterRect() {
    if (!FShowFooter) return {};
    TRect r = GridRect();
    r.Top = r.Bottom - FRowHeight;
    return FShowIndicator ? WithoutLeading(r, FIndicatorWidth, UseRightToLeftAlignment()) : r;
}

// What remains after header, footer and indicator, each of the first two being one row high. In a
// grid 200 high with rows of 20 and both shown, the rows lie between 20 and 180.
TRect TprmCustomGrid::RowsRect() {
    TRect r = GridRect();
    if (FShowHeader) r.Top += FRowHeight;
    if (FShowFooter) r.Bottom -= FRowHeight;
    if (FShowIndicator) r = WithoutLeading(r, FIndicatorWidth, UseRightToLeftAlignment());
    return r;
}

TRect TprmCustomGrid::RowCountRect() {
    if (!FShowFooter || !FShowIndicator) return {};
    TRect r = ClientRect();
    r.Top = r.Bottom - FRowHeight;
    return LeadingStrip(r, FIndicatorWidth, UseRightToLeftAlignment());
}

TRect TprmCustomGrid::CornerRect() {
    if (!FShowHeader || !FShowIndicator) return {};
    return WithoutLeading(HeaderRect(), FIndicatorWidth, UseRightToLeftAlignment());
}

// --- rows, columns and cells --------------------------------------------------------------

TRect TprmCustomGrid::GetRowRect(Integer Row) {
    if (Row < TopIndex() || Row >= FRows) return {};
    TRect area = GridRect();
    if (FShowHeader) area.Top += FRowHeight;
    if (FShowFooter) area.Bottom -= FRowHeight;
    TRect band = area;
    band.Top = area.Top + (Row - TopIndex()) * FRowHeight;
    band.Bottom = band.Top + FRowHeight;
    return prmGrids::IntersectRects(band, area);
}

// The band runs the full height of the grid, so that header, footer and row cells can all be cut
// from it. It is not clipped sideways, and ColVisible relies on that to notice a column that
// sticks out.
TRect TprmCustomGrid::GetColRect(Integer Col) {
    TprmColumnsList& visible = GetVisibleColumns();
    const Integer left = GetLeftIndex();
    if (visible.Count() == 0 || Col < left || Col >= visible.Count()) return {};
    const bool rtl = UseRightToLeftAlignment();
    TRect area = GridRect();
    if (FShowIndicator) area = WithoutLeading(area, FIndicatorWidth, rtl);
    Integer edge = rtl ? area.Right : area.Left;
    // Walks from the first scrolled column. With widths 50, 60 and 70, a left index of 1 and the
    // area starting at 20, column 2 spans 80 to 150. Right to left with the area ending at 300 it
    // spans 170 to 240.
    for (Integer i = left; i < Col; ++i)
        edge += rtl ? -visible.Column(i)->DisplayWidth() : visible.Column(i)->DisplayWidth();
    const Integer width = visible.Column(Col)->DisplayWidth();
    TRect band = area;
    band.Left = rtl ? edge - width : edge;
    band.Right = rtl ? edge : edge + width;
    return band;
}

TRect TprmCustomGrid::GetCellRect(Integer Row, Integer Col) {
    return prmGrids::IntersectRects(GetRowRect(Row), GetColRect(Col));
}

// A hidden header gives an all-zero rectangle, and intersecting with that is empty, so no separate
// test is needed. FooterCell and IndicatorCell work the same way.
TRect TprmCustomGrid::HeaderCell(Integer Col) {
    return prmGrids::IntersectRects(GetColRect(Col), HeaderRect());
}

TRect TprmCustomGrid::FooterCell(Integer Col) {
    return prmGrids::IntersectRects(GetColRect(Col), FooterRect());
}

TRect TprmCustomGrid::IndicatorCell(Integer Row) {
    return prmGrids::IntersectRects(IndicatorRect(), GetRowRect(Row));
}

// --- hit-testing --------------------------------------------------------------------------

Integer TprmCustomGrid::XToCol(Integer X) {
    const TRect rows = RowsRect();
    if (X < rows.Left || X >= rows.Right) return -1;
    TprmColumnsList& visible = GetVisibleColumns();
    const bool rtl = UseRightToLeftAlignment();
    Integer edge = rtl ? rows.Right : rows.Left;
    for (Integer i = GetLeftIndex(); i < visible.Count(); ++i) {
        const Integer width = visible.Column(i)->DisplayWidth();
        const Integer next = rtl ? edge - width : edge + width;
        if (rtl ? (X < edge && X >= next) : (X >= edge && X < next)) return i;
        edge = next;
    }
    return -1;
}

Integer TprmCustomGrid::YToRow(Integer Y) {
    const TRect rows = RowsRect();
    // The height test also guards the division below.
    if (Y < rows.Top || Y >= rows.Bottom || FRowHeight <= 0) return -1;
    // With top row 5, the area starting at 20 and rows of 20, a Y of 65 gives 5 + 45 / 20 = 7. A
    // partly visible last row can be hit as well.
    const Integer row = TopIndex() + (Y - rows.Top) / FRowHeight;
    return row < FRows ? row : -1;
}

// The indicator is tested first and covers the whole height, so the corner beside the header
// reports garIndicator. garNormal includes the blank space below the last row, where YToRow gives
// -1.
TGridArea TprmCustomGrid::XYToGridArea(Integer X, Integer Y) {
    if (FShowIndicator && prmGrids::PtInRect(IndicatorRect(), X, Y)) return garIndicator;
    if (prmGrids::PtInRect(HeaderRect(), X, Y)) return garHeader;
    if (prmGrids::PtInRect(FooterRect(), X, Y)) return garFooter;
    if (prmGrids::PtInRect(RowsRect(), X, Y)) return garNormal;
    return garNone;
}

// The parts are found independently. Over the header the column is valid while the row is -1, and
// over the indicator it is the other way round, so check Area before using both.
TGridCellInfo TprmCustomGrid::XYToCellInfo(Integer X, Integer Y) {
    TGridCellInfo info;
    info.X = X;
    info.Y = Y;
    info.Col = XToCol(X);
    info.Row = YToRow(Y);
    info.Area = XYToGridArea(X, Y);
    return info;
}

// --- scrolling ----------------------------------------------------------------------------

Integer TprmCustomGrid::GetVCompletedItems(Integer Height) {
    return FRowHeight > 0 ? Height / FRowHeight : 0;
}

Integer TprmCustomGrid::GetVCompletedItems() {
    return GetVCompletedItems(RowsRect().Height());
}

Integer TprmCustomGrid::GetHCompletedItems() {
    TprmColumnsList& visible = GetVisibleColumns();
    if (visible.Count() == 0) return 0;
    // In full width mode the view starts at column 0 and does not scroll sideways, so all the
    // columns count.
    if (FFullWidth) return visible.Count();
    const Integer width = RowsRect().Width();
    Integer sum = 0;
    Integer count = 0;
    for (Integer i = GetLeftIndex(); i < visible.Count(); ++i) {
        sum += visible.Column(i)->Width();
        if (sum >= width) break;
        ++count;
    }
    return count;
}

// Full width overrides the stored scroll position without changing it.
Integer TprmCustomGrid::GetLeftIndex() const {
    return FFullWidth ? 0 : TprmCustomScrollControl::GetLeftIndex();
}

Integer TprmCustomGrid::GetCompletedRows() {
    return FRowHeight > 0 ? RowsRect().Height() / FRowHeight : 0;
}

// Scrolls just far enough, and not at all if the row is already fully in view. With top row 0 and
// 9 complete rows, asking for row 9 makes the top row 1, which puts row 9 last.
void TprmCustomGrid::ShowRow(Integer Row) {
    Row = std::max(Row, 0);
    const Integer top = TopIndex();
    const Integer completed = GetCompletedRows();
    if (Row < top)
        SetTopIndex(Row);
    else if (Row >= top + completed)
        SetTopIndex(Row - completed + 1);
}

bool TprmCustomGrid::ColVisible(Integer Col) {
    const Integer left = GetLeftIndex();
    if (Col < left) return false;
    // The first column counts as visible even if it is wider than the view, since scrolling could
    // not show more of it.
    if (Col == left) return true;
    const TRect band = GetColRect(Col);
    const TRect grid = GridRect();
    return !IsEmptyRect(band) && band.Left >= grid.Left && band.Right <= grid.Right;
}

// Returns a left index, not a count: the one that makes Col the last column fully in view. With
// widths 50, 60 and 70 and 140 available, column 2 leaves room for column 1 (130) but not for
// column 0 (180), so the result is 1.
Integer TprmCustomGrid::GetCompletedCols(Integer Col) {
    TprmColumnsList& visible = GetVisibleColumns();
    const Integer width = RowsRect().Width();
    Integer sum = 0;
    Integer count = 0;
    for (Integer i = std::min(Col, visible.Count() - 1); i >= 0; --i) {
        sum += visible.Column(i)->DisplayWidth();
        if (sum > width) break;
        ++count;
    }
    // A column wider than the rows area still starts the view.
    return Col - std::max(count, 1) + 1;
}

void TprmCustomGrid::ShowCol(Integer Col) {
    Col = std::max(Col, 0);
    if (ColVisible(Col)) return;
    if (Col < GetLeftIndex())
        SetLeftIndex(Col);
    else
        SetLeftIndex(GetCompletedCols(Col));
}

TRect TprmCustomGrid::VScrollBand() {
    TRect band = GridRect();
    band.Top += FShowHeader ? FRowHeight : 1;
    if (FShowFooter) band.Bottom -= FRowHeight;
    // When only full rows are drawn, the remainder at the bottom holds no row and does not scroll:
    // an area of 190 with rows of 20 leaves out 10.
    if (FDrawFullRows && FRowHeight > 0) band.Bottom -= RowsRect().Height() % FRowHeight;
    return band;
}

// Under Qt's back buffer a scroll repaints the band it moves: what the
// platform's window scroll would have shifted and uncovered.
void TprmCustomGrid::VMove(Integer /*Delta*/) {
    // ShowEdit placed the editor over its cell once and it does not follow a scroll, so it is
    // closed with its text accepted before the rows move.
    CloseEdit(true, gmNone);
    DoInvalidate(VScrollBand());
}

void TprmCustomGrid::HMove(Integer Delta) {
    CloseEdit(true, gmNone);
    if (Delta == 0) return;
    // Header and footer scroll sideways with the columns and so belong to the band, unlike in
    // VScrollBand. The indicator stays where it is and is left out.
    TRect band = GridRect();
    if (FShowIndicator) band = WithoutLeading(band, FIndicatorWidth, UseRightToLeftAlignment());
    DoInvalidate(band);
}
