// The grid's painting: indicator, header, footer and rows, the colours and
// draw states handed to the column painters, the cell borders and the
// column-resize guides. Each piece painted is taken out of the clip before
// the next, so that backgrounds never cover what was painted before.

#include "framework/grids/prmGrids.h"

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmUtilsMoney.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <string>

using prmGrids::IncludeState;
using prmGrids::RectsMeet;

namespace {
// Gives the default font colour over a back and the base of the selection tint. Text on a selected
// cell goes through ContrastTextOf instead, which asks the helper for Opposite, so the two are not
// interchangeable.
TColor ContrastOf(TColor Color) {
    return TColorHelper(Color).Contrast();
}

// Shared by header captions, footer totals and the indicator's numbers. Ordinary cells take their
// flags from the column's TextFlags instead.
const TTextFlags FixedTextFlags{txtCenter, txtMiddle, txtSingleLine, txtClips};

// The rows the footer corner counts: the load-more row holds no record.
Integer CountedGridRows(TprmCustomGrid& Grid) {
    // With 21 rows of which the last carries prmLoadMoreTag the answer is 20. The test for count >
    // 0 has to come first, since an empty grid would otherwise ask for the tag of row -1.
    const Integer count = Grid.RowCount();
    return count > 0 && Grid.Columns()->GetRowsTag(count - 1) == prmLoadMoreTag ? count - 1 : count;
}
} // namespace

// --- column painters ----------------------------------------------------------------------

namespace {
// The red byte is the lowest one, the reverse of the usual RGB notation: in 0x2A170F, 0x0F is red
// 15, 0x17 is green 23 and 0x2A is blue 42. A new colour has to be entered in the same order.
constexpr TColor GridHeaderTextColor = 0x2A170F;   // RGB(15, 23, 42)
constexpr TColor GridSelectedTextColor = 0xEB6325; // RGB(37, 99, 235)
constexpr TColor GridFindMarkColor = 0x008000;     // RGB(0, 128, 0)

TColor ContrastTextOf(TColor Color) {
    return TColorHelper(Color).Opposite();
}

// Draws Text into R on the brush and keeps it from the fill that follows.
// The text's whole box is filled: a number too wide for R shows a shorter
// mark than the box it was measured in.
void DrawTextAndExclude(TCanvas& Canvas, const std::string& Text, const TRect& R, TTextFlags Flags) {
    // The opaque flag fills the text's box with the current brush, so the caller must set the
    // brush before this call. The box comes back in covered and leaves the clip; the caller's
    // later FillRect over the whole rectangle then paints only around the text and causes no
    // flicker over it.
    TRect covered;
    prmTextUtils::DrawString(Canvas, Text, R, Flags + TTextFlags{txtOpaque}, &covered);
    if (!prmGrids::IsEmptyRect(covered)) Canvas.ExcludeClipRect(covered);
}

// A cell as it paints itself: its text one pixel in, in the contrast of the
// back when selected, else in its own font colour when it has one; then the
// back around the text.
void PaintCellText(TCanvas& Canvas, const TGridCellDrawInfo& Info, const TprmGridCell& Cell, TprmCustomColumn& Column) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Info.Color);
    const std::string text = Cell.DisplayText();
    if (!text.empty()) {
        // Selection wins over the cell's own colour. When neither applies the font keeps what the
        // caller left: the row's colour from DrawRow, or the white that PaintCell sets for a find
        // match.
        if (Info.States.Contains(csdSelected))
            Canvas.Font().SetColor(ContrastTextOf(Info.Color));
        else if (Cell.FontColor() != clNone)
            Canvas.Font().SetColor(Cell.FontColor());
        DrawTextAndExclude(Canvas, text, prmGrids::InflatedRect(Info.Rect, -1, -1), Column.TextFlags());
    }
    // Fills the full rectangle, but the text's box is already out of the clip and stays as drawn.
    // With an empty text nothing was excluded and the whole cell is plain back.
    Canvas.FillRect(Info.Rect);
}

// A total as the money cells show amounts: the column's format, else the
// application's money format, else the general form; empty for a zero total,
// and hashes for one beyond the range of money, as a sheet shows a number it
// cannot hold.
std::string FooterTotalText(const TprmCustomColumn& Column) {
    Currency total;
    try {
        // Total may throw when the sum does not fit Currency. It is caught here so that one
        // column's overflow shows as a mark and does not break off the painting of the row.
        total = Column.Total();
    } catch (const EOverflow&) {
        return "#####";
    }
    if (total == Currency()) return {};
    const std::string format = !Column.FormatText().empty() ? Column.FormatText() : prmUtils::MoneyFormat;
    return format.empty() ? rtl::CurrToStr(total) : rtl::FormatCurr(format, total);
}

// The total centred on the brush, and the rest of the rectangle filled.
void PaintColumnTotal(TCanvas& Canvas, const TGridCellDrawInfo& Info, const TprmCustomColumn& Column, bool Show) {
    // Only the style is set here; the brush colour and the font are the caller's and must be in
    // place before the call. With Show false the text is empty and the rectangle is just filled.
    Canvas.Brush().SetStyle(bsSolid);
    if (const std::string text = Show ? FooterTotalText(Column) : std::string(); !text.empty())
        DrawTextAndExclude(Canvas, text, Info.Rect, FixedTextFlags);
    Canvas.FillRect(Info.Rect);
}
} // namespace

// Info is passed by reference on purpose: a painter may change its Color, and DrawRow afterwards
// fills the cell's margins with whatever colour is left there. The indicator area falls to the
// default branch, since the grid draws that strip itself through DrawFixed.
void TprmCustomColumn::Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    switch (Info.Area) {
    case garNormal:
        PaintCell(Canvas, Info, GetCells(Info.Row));
        break;
    case garHeader:
        PaintHeader(Canvas, Info);
        break;
    case garFooter:
        PaintFooter(Canvas, Info);
        break;
    default:
        break;
    }
}

void TprmCustomColumn::PaintCell(TCanvas& Canvas, TGridCellDrawInfo& Info, TprmGridCell* Cell) {
    TprmCustomGrid* grid = Grid();
    // The empty find text is ruled out first because an empty string is found in every text and
    // would mark each cell. The comparison is a case-sensitive substring search on the displayed
    // text, the same kind of match FindInRow makes.
    if (Cell != nullptr && grid != nullptr && !grid->FindText().empty() &&
        Cell->DisplayText().find(grid->FindText()) != std::string::npos) {
        Canvas.Font().SetColor(clWhite);
        // Changing Info.Color rather than only the brush carries the mark into the margins too. On
        // a selected cell PaintCellText replaces the white set above with the opposite of this
        // mixed colour.
        Info.Color = prmGraphics::MixColor(Info.Color, GridFindMarkColor, 40);
    }
    if (Cell != nullptr) {
        PaintCellText(Canvas, Info, *Cell, *this);
        return;
    }
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Info.Color);
    Canvas.FillRect(Info.Rect);
}

void TprmCustomColumn::PaintHeader(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Info.Color);
    const bool selected = Info.States.Contains(csdSelected);
    const bool rtl = UseRightToLeftAlignment();
    const std::string text = DisplayText();
    if (!text.empty()) {
        const TprmGridCell* current = CurrentCell();
        // A header whose current cell reports a hit is red even when its column is selected;
        // selection only decides between the two remaining colours.
        Canvas.Font().SetColor(
            current != nullptr && current->IsHit() ? clRed : (selected ? GridSelectedTextColor : GridHeaderTextColor));
        TTextFlags flags = FixedTextFlags;
        if (rtl) flags.Include(txtRtlReading);
        DrawTextAndExclude(Canvas, text, Info.Rect, flags);
    }
    // The fill must come before the signs below, which lie in the same rectangle and would be
    // painted over by it.
    Canvas.FillRect(Info.Rect);
    if (IsHeaderMenu() && selected)
        prmGraphics::DrawSign(Canvas, HeaderMenuRect(Info.Rect), sinDown, false, true, GridSelectedTextColor);
    TprmCustomGrid* grid = Grid();
    // Only the first visible column of a grid without an indicator strip carries this mark, so it
    // appears at most once per header.
    if (grid != nullptr && !grid->ShowIndicator() && VisibleIndex() == 0) {
        // The first header's mark that the view does not show every row.
        TRect mark = HeaderMenuRect(Info.Rect);
        // The mark borrows the place of the menu sign but is cut to 9 pixels in height from its
        // top.
        mark.Bottom = mark.Top + 9;
        if (grid->GetVCompletedItems() < grid->RowCount())
            prmGraphics::DrawSign(Canvas, mark, sinEllipsis, false, true, clRed);
    }
}

// The brush colour and font are set here because PaintColumnTotal relies on them. FFooterInfo
// decides whether the total is shown; without it the footer cell is only filled.
void TprmCustomColumn::PaintFooter(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    Canvas.Brush().SetColor(Info.Color);
    Canvas.Font().SetColor(Info.States.Contains(csdSelected) ? GridSelectedTextColor : GridHeaderTextColor);
    PaintColumnTotal(Canvas, Info, *this, FFooterInfo);
}

// Unlike PaintFooter this shows the total whatever FFooterInfo says, in bold on a back tinted
// towards red. The bold style is left on the canvas font, so a caller that goes on drawing has to
// assign its font again, as DrawRow does before each column.
void TprmCustomColumn::PaintFooterTotal(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    Canvas.Brush().SetColor(prmGraphics::MixColor(Info.Color, clRed, 10));
    Canvas.Font().SetColor(GridHeaderTextColor);
    Canvas.Font().SetStyle(Canvas.Font().Style() + TFontStyles{fsBold});
    PaintColumnTotal(Canvas, Info, *this, true);
}

// The text comes from GetText by row, so the cell object is not needed. The find mark belongs to
// the base PaintCell and is therefore not applied here, and the text gets the whole rectangle
// without the one-pixel inset of ordinary cells.
void TprmDrawColumn::PaintCell(TCanvas& Canvas, TGridCellDrawInfo& Info, TprmGridCell* /*Cell*/) {
    // The grid's back (row, selection) stays: its rows are chosen as any others.
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Info.Color);
    const std::string text = GetText(Info.Row);
    if (!text.empty()) DrawTextAndExclude(Canvas, text, Info.Rect, TextFlags());
    Canvas.FillRect(Info.Rect);
}

// Combines the grid's active row, which can differ from the cursor row, with the column's position
// among the visible ones. A column without a grid gives an empty rectangle.
TRect TprmCustomColumn::ActiveCellRect() const {
    TprmCustomGrid* grid = Grid();
    return grid == nullptr ? TRect{} : grid->GetCellRect(grid->ActiveRow(), VisibleIndex());
}

// A handler takes over the inside of the cells, header and footer cells included, since DrawRow
// sends all of them through DrawCell. The margins and borders are still drawn by DrawRow
// afterwards.
void TprmDrawGrid::DrawCell(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (OnDrawCell)
        OnDrawCell(Canvas, Info);
    else
        TprmBasicGrid::DrawCell(Canvas, Info);
}

// --- the grid -----------------------------------------------------------------------------

void TprmCustomGrid::FillArea(TCanvas& Canvas, const TRect& R, TColor Color) {
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.Brush().SetColor(Color);
    Canvas.FillRect(R);
}

// The tint for selected and hovered cells starts from the grid's own back, so it follows a change
// of Color. DrawRow mixes the result once more with the row's colour.
TColor TprmCustomGrid::SelectionBaseColor() {
    return prmGraphics::MixColor(Color(), ContrastOf(Color()), 90);
}

// With the cursor on row 3, column 2, the cell (3, 5) counts only when FRowSelect is set; (3, 2)
// counts either way. Without focus nothing counts unless FAlwaysSelect is set.
bool TprmCustomGrid::IsCurrentSelected(Integer Row, Integer Col) {
    return (GridFocused() || FAlwaysSelect) && Row == FCurRow && (Col == FCurCol || FRowSelect);
}

void TprmCustomGrid::Paint() {
    TCanvas* canvas = Canvas();
    if (IsUpdating() || canvas == nullptr) return;
    // Taken before Draw starts, because Draw shrinks the clip with every piece it paints and the
    // pieces need the original area to test against.
    const TRect paintRect = canvas->ClipRect();
    // DrawRow saves the canvas font on entry and gives each column a copy of it, so the grid's
    // font has to be assigned before Draw.
    canvas->Font().Assign(Font());
    Draw(*canvas, GridRect(), paintRect);
}

void TprmCustomGrid::PaintOver() {
    TprmCustomScrollControl::PaintOver();
    TCanvas* canvas = Canvas();
    if (canvas == nullptr || FSizeGuides.empty()) return;
    // The guides lie over everything the rows left.
    canvas->ResetClip();
    canvas->Pen().SetColor(clBtnShadow);
    canvas->Pen().SetWidth(1);
    canvas->Pen().SetStyle(psSolid);
    for (const Integer x : FSizeGuides) {
        canvas->MoveTo(x, 0);
        canvas->LineTo(x, ClientRect().Bottom);
    }
}

// Works as a toggle: the first call with an X adds a guide, a second call with the same X removes
// it. Moving a guide from 120 to 125 thus takes two calls, one with 120 and one with 125. Nothing
// is drawn here; the one-pixel strip is invalidated and PaintOver draws the guides that remain.
void TprmCustomGrid::DrawColSizeLine(Integer X) {
    const auto found = std::find(FSizeGuides.begin(), FSizeGuides.end(), X);
    if (found != FSizeGuides.end())
        FSizeGuides.erase(found);
    else
        FSizeGuides.push_back(X);
    InvalidateClientRect({X, 0, X + 1, ClientRect().Bottom});
}

// The fixed parts go first and leave the clip, so the rows and the final fill may run over their
// rectangles without harm. Parts outside PaintRect are skipped altogether.
void TprmCustomGrid::Draw(TCanvas& Canvas, const TRect& /*GridArea*/, const TRect& PaintRect) {
    Canvas.Brush().SetColor(FFixedColor);
    if (FShowIndicator && RectsMeet(IndicatorRect(), PaintRect)) {
        DrawIndicator(Canvas, IndicatorRect(), PaintRect);
        Canvas.ExcludeClipRect(IndicatorRect());
    }
    if (FShowHeader && RectsMeet(HeaderRect(), PaintRect)) {
        DrawRow(Canvas, 0, HeaderRect(), PaintRect, garHeader);
        Canvas.ExcludeClipRect(HeaderRect());
    }
    if (FShowFooter && RectsMeet(FooterRect(), PaintRect)) {
        DrawRow(Canvas, 0, FooterRect(), PaintRect, garFooter);
        Canvas.ExcludeClipRect(FooterRect());
    }
    const TRect rows = RowsRect();
    TRect band = rows;
    band.Bottom = band.Top + FRowHeight;
    // Without the test of FRowHeight a zero height would keep the band in place, never reach the
    // bottom and walk through every row of the grid.
    for (Integer row = TopIndex(); row < FRows && FRowHeight > 0; ++row) {
        if (band.Top >= PaintRect.Bottom || band.Top >= rows.Bottom) break;
        // Leaves out a last row that does not fit. With rows from 20 to 90 and a height of 20, the
        // fourth band is 80 to 100: normally it is painted cut off, but with FDrawFullRows the
        // loop stops and the fill below starts at 80.
        if (FDrawFullRows && band.Bottom > rows.Bottom) break;
        if (RectsMeet(band, PaintRect)) {
            DrawRow(Canvas, row, band, PaintRect, garNormal);
            // Only the part of the band inside the rows' area is excluded, because a cut-off last
            // band reaches below it.
            Canvas.ExcludeClipRect(prmGrids::IntersectRects(band, rows));
        }
        band.Offset(0, FRowHeight);
    }
    // band.Top now stands just below the last painted row, or at the top of the area when there
    // are no rows. The fill spans the full paint width and relies on the exclusions above to spare
    // the indicator and footer.
    if (band.Top < PaintRect.Bottom)
        FillArea(Canvas, {PaintRect.Left, band.Top, PaintRect.Right, PaintRect.Bottom}, Color());
}

// Paints the strip in three steps: the header and footer corners are drawn, excluded and cut off
// the strip, then the row numbers fill what is left. The walk over the rows must use the same
// start, height and FDrawFullRows rule as Draw, or the numbers would no longer stand beside their
// rows.
void TprmCustomGrid::DrawIndicator(TCanvas& Canvas, const TRect& Strip, const TRect& PaintRect) {
    TRect strip = Strip;
    if (FShowHeader) {
        const TRect corner{strip.Left, strip.Top, strip.Right, strip.Top + FRowHeight};
        DrawFixed(Canvas, corner, {}, {csdFirstCell}, garHeader);
        Canvas.ExcludeClipRect(corner);
        strip.Top = corner.Bottom;
    }
    if (FShowFooter) {
        const TRect corner{strip.Left, strip.Bottom - FRowHeight, strip.Right, strip.Bottom};
        Canvas.Font().SetColor(FIndicatorFontColor != clNone ? FIndicatorFontColor : clBlack);
        DrawFixed(Canvas, corner, std::to_string(CountedGridRows(*this)), {csdFirstCell}, garFooter);
        Canvas.ExcludeClipRect(corner);
        strip.Bottom = corner.Top;
    }
    TRect band{strip.Left, strip.Top, strip.Right, strip.Top + FRowHeight};
    for (Integer row = TopIndex(); row < FRows && FRowHeight > 0; ++row) {
        if (band.Top >= strip.Bottom) break;
        if (FDrawFullRows && band.Bottom > strip.Bottom) break;
        // The strip is a single column, so each of its cells is both first and last. The top state
        // is given only without a header, whose corner otherwise closes the strip above.
        TCellDrawStates states{csdFirstCell, csdLastCell};
        IncludeState(states, row == FCurRow, csdSelected);
        IncludeState(states, !FShowHeader && row == TopIndex(), csdTopCell);
        IncludeState(states, row == FRows - 1, csdBottomCell);
        if (RectsMeet(band, PaintRect)) {
            TColor font = FIndicatorFontColor;
            // A set FIndicatorFontColor overrides every distinction. Otherwise the cursor row has
            // a colour of its own, and the others are black or gray depending on whether FColumns
            // returns a row object for them.
            if (font == clNone) font = row == FCurRow ? 17919 : (FColumns->GetRows(row) ? clBlack : clGray);
            Canvas.Font().SetColor(font);
            DrawFixed(Canvas, band, std::to_string(row + 1), states, garIndicator);
        }
        band.Offset(0, FRowHeight);
    }
    // The space under the last number takes the grid's back rather than the fixed colour, matching
    // the fill Draw puts beside it.
    if (band.Top < strip.Bottom) {
        const TRect rest{strip.Left, band.Top, strip.Right, strip.Bottom};
        if (RectsMeet(rest, PaintRect)) FillArea(Canvas, rest, Color());
    }
}

void TprmCustomGrid::DrawFixed(TCanvas& Canvas, const TRect& R, const std::string& Text, TCellDrawStates States,
                               TGridArea Area) {
    const bool band = Area == garHeader || Area == garFooter;
    FillArea(Canvas, R, band ? prmGraphics::LightenColor(FFixedColor, 10) : FFixedColor);
    DrawCellBorder(Canvas, R, States, Area);
    if (!Text.empty()) {
        TRect inner = prmGrids::InflatedRect(R, -1, -1);
        // A pressed cell moves its text two pixels right and down by shrinking the box from the
        // left and top; the fill and the border stay in place.
        if (States.Contains(csdDown)) {
            inner.Left += 2;
            inner.Top += 2;
        }
        // The back is already filled, so the text is drawn without a box of its own. The solid
        // style must be restored for the fills that follow on the same canvas.
        Canvas.Brush().SetStyle(bsClear);
        prmTextUtils::DrawString(Canvas, Text, inner, FixedTextFlags);
        Canvas.Brush().SetStyle(bsSolid);
    }
    if (States.Contains(csdSelected)) {
        // The cursor row's arrow at the trailing edge, pointing away from the rows.
        const Integer middle = (R.Top + R.Bottom) / 2;
        const bool rtl = UseRightToLeftAlignment();
        // For a cell from 0 to 40 the 8-pixel sign spans 30 to 38, two pixels off the right edge;
        // reading right to left it spans 2 to 10.
        const Integer left = rtl ? R.Left + 2 : R.Right - 2 - 8;
        prmGraphics::DrawSign(Canvas, {left, middle - 4, left + 8, middle + 4}, rtl ? sinLeft : sinRight, false, true,
                              clRed);
    }
}

// Header and footer cells are framed whatever FGridLines says, and indicator cells always get
// their horizontal line. Each cell draws its trailing edge and its bottom, and only the first cell
// or top row adds the opposite side, so neighbours share one line instead of doubling it.
void TprmCustomGrid::DrawCellBorder(TCanvas& Canvas, const TRect& R, TCellDrawStates States, TGridArea Area) {
    const bool fixed = Area == garHeader || Area == garFooter;
    const bool vertical = fixed || FGridLines == glVertical || FGridLines == glBoth;
    const bool horizontal = fixed || Area == garIndicator || FGridLines == glHorizontal || FGridLines == glBoth;
    const bool rtl = UseRightToLeftAlignment();
    const bool first = States.Contains(csdFirstCell);
    Canvas.Pen().SetColor(DoGetCellBorderColor(false));
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psSolid);
    if ((rtl || first) && vertical) {
        Canvas.MoveTo(R.Left, R.Top);
        Canvas.LineTo(R.Left, R.Bottom - 1);
    }
    if (fixed || States.Contains(csdTopCell)) {
        Canvas.MoveTo(R.Left, R.Top);
        Canvas.LineTo(R.Right, R.Top);
    }
    if ((!rtl || first) && vertical) {
        Canvas.MoveTo(R.Right - 1, R.Top);
        Canvas.LineTo(R.Right - 1, R.Bottom + 1);
    }
    if (horizontal) {
        Canvas.MoveTo(R.Left, R.Bottom - 1);
        Canvas.LineTo(R.Right, R.Bottom - 1);
    }
}

// The cell's margin around what its painter covered: the band less the
// inner rectangle, as the strips around it. Painting the strips rather than
// the band with the inner rectangle excluded keeps the clip a handful of
// row bands instead of a hole for every cell, which Qt pays for in every
// later call.
void TprmCustomGrid::FillMargins(TCanvas& Canvas, const TRect& Band, const TRect& Inner, TColor Color) {
    // The inner rectangle is cut to the band first, since a painter receives it by reference and
    // may have changed it; if nothing is left, the whole band is filled. For a band of 100 by 20
    // with the inner rectangle 2, 1, 98, 19 the strips are one pixel high above and below and two
    // pixels wide at the sides, without overlap.
    const TRect inner = prmGrids::IntersectRects(Inner, Band);
    if (prmGrids::IsEmptyRect(inner)) {
        FillArea(Canvas, Band, Color);
        return;
    }
    const TRect strips[] = {{Band.Left, Band.Top, Band.Right, inner.Top},
                            {Band.Left, inner.Bottom, Band.Right, Band.Bottom},
                            {Band.Left, inner.Top, inner.Left, inner.Bottom},
                            {inner.Right, inner.Top, Band.Right, inner.Bottom}};
    for (const TRect& strip : strips)
        if (!prmGrids::IsEmptyRect(strip)) FillArea(Canvas, strip, Color);
}

// Header, footer and indicator have no cell object, so the answer for them is null. Info.Column is
// the column's index in FColumns, not its position among the visible columns.
TprmGridCell* TprmCustomGrid::GetCell(const TGridCellDrawInfo& Info) {
    return Info.Area == garNormal ? FColumns->GetCells(Info.Row, Info.Column) : nullptr;
}

void TprmCustomGrid::DrawCell(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (TprmCustomColumn* column = GetColumn(Info.Column)) {
        column->Paint(Canvas, Info);
        return;
    }
    Canvas.Brush().SetColor(Info.Color);
    Canvas.FillRect(Info.Rect);
}

// Walks the visible columns from the left index, working out each cell's states, back and font
// before handing it to DrawCell. It serves header and footer as well; for those Row carries no
// meaning and only the cursor column can be marked.
void TprmCustomGrid::DrawRow(TCanvas& Canvas, Integer Row, const TRect& RowRect, const TRect& /*PaintRect*/,
                             TGridArea Area) {
    TFont font;
    font.Assign(Canvas.Font());
    TGridCellDrawInfo info;
    info.Row = Row;
    info.Area = Area;
    // 96 pixels per inch is a factor of 1, 144 is 1.5.
    info.ScaleFactor = static_cast<float>(CurrentPPI()) / 96.0f;
    TprmColumnsList& visible = GetVisibleColumns();
    const bool rtl = UseRightToLeftAlignment();
    const bool focused = GridFocused();
    // The edge is where the next column starts; right to left it begins at the right and moves
    // down. With the edge at 200 and a width of 80 the band is 200 to 280, or 120 to 200 when
    // mirrored.
    Integer edge = rtl ? RowRect.Right : RowRect.Left;
    for (Integer col = GetLeftIndex(); col < visible.Count(); ++col) {
        Canvas.Font().Assign(font);
        TprmCustomColumn* column = visible.Column(col);
        const Integer width = column->DisplayWidth();
        const TRect band{rtl ? edge - width : edge, RowRect.Top, rtl ? edge : edge + width, RowRect.Bottom};
        if (rtl ? band.Right <= RowRect.Left : band.Left >= RowRect.Right) break;
        // Must advance before the clip test below, or a skipped column would let the next one
        // slide into its place.
        edge = rtl ? band.Left : band.Right;
        if (!RectsMeet(band, Canvas.ClipRect())) continue;

        TCellDrawStates states;
        IncludeState(states, !FShowIndicator && col == 0, csdFirstCell);
        IncludeState(states, col == visible.Count() - 1, csdLastCell);
        TColor back = FFixedColor;
        if (Area == garNormal) {
            const bool current = IsCurrentSelected(Row, col);
            // While the column is editing its cells get neither the selected nor the hover state,
            // so their back comes from GetCellColor; csdCurrent is set regardless.
            const bool editing = column->Editing();
            IncludeState(states, !FShowHeader && Row == TopIndex(), csdTopCell);
            IncludeState(states, Row == FRows - 1, csdBottomCell);
            IncludeState(states, current, csdCurrent);
            IncludeState(states, !editing && (IsSelected(Row, col) || current), csdSelected);
            IncludeState(states,
                         !FHideSelect && (focused || FAlwaysSelect) && FHoverRow >= 0 && FHoverRow == Row && !editing,
                         csdHover);
            const TColor rowColor = GetRowColor(Row);
            // Selection goes before hover. The weight of 60 for a current cell without focus can
            // only arise with FAlwaysSelect, as IsCurrentSelected is false otherwise; it sets the
            // resting cursor apart from the focused one.
            if (states.Contains(csdSelected))
                back = prmGraphics::MixColor(SelectionBaseColor(), rowColor,
                                             states.Contains(csdCurrent) && !focused ? 60 : 40);
            else if (states.Contains(csdHover))
                back = prmGraphics::MixColor(SelectionBaseColor(), rowColor, 60);
            else
                back = GetCellColor(Row, col);
        } else {
            IncludeState(states, !FHideSelect && col == FCurCol, csdSelected);
        }
        // Depends on the back chosen above: a row without a font colour of its own gets the
        // contrast of that back. A cell's painter may still replace it.
        const TColor rowFont = Area == garNormal ? GetRowFontColor(Row) : clNone;
        Canvas.Font().SetColor(rowFont != clNone ? rowFont : ContrastOf(back));

        // col counts visible columns, whereas DrawCell looks the column up by its index, so the
        // two must not be swapped once columns are hidden.
        info.Column = column->GetIndex();
        info.Rect = prmGrids::InflatedRect(band, -2, -1);
        info.Color = back;
        info.States = states;
        DrawCell(Canvas, info);
        // The order matters: the painter may change info.Color, the margins then take that colour,
        // and the border comes last because its lines lie within the margins.
        FillMargins(Canvas, band, info.Rect, info.Color);
        DrawCellBorder(Canvas, band, states, Area);
    }
    Canvas.Font().Assign(font);
    // The space beyond the last column, on the left when mirrored. It is empty when the columns
    // reach the row's end.
    const TRect rest = rtl ? TRect{RowRect.Left, RowRect.Top, edge, RowRect.Bottom}
                           : TRect{edge, RowRect.Top, RowRect.Right, RowRect.Bottom};
    if (!prmGrids::IsEmptyRect(rest) && RectsMeet(rest, Canvas.ClipRect())) FillArea(Canvas, rest, Color());
}
