// The report design grid: sections with their caption bars and design rows
// between the page margins, the cursor, sizing, drag and drop of design
// cells, row moves and width alignment.

#include "framework/reports/pmrCtrls.h"
#include "framework/reports/pmrUtils.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/toolkit/tkDrag.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {

// A4 in thousandths of an inch with 10 mm margins.
constexpr Integer DefaultPageWidth = 8268;
constexpr Integer DefaultPageHeight = 11693;
// 10 mm is 10 / 25.4 = 0.3937 inch, rounded to 394. The three defaults apply only while no report
// is set.
constexpr Integer DefaultMargin = 394;
// In pixels and not scaled by Zoom(); PaintSection cuts it down when the band is narrower.
constexpr Integer CaptionTagWidth = 230;
constexpr Integer RulerMarkWidth = 4;
constexpr TColor CurrentSectionColor = 255 | (69 << 8) | (0 << 16);
constexpr TColor OtherSectionColor = 119 | (136 << 8) | (153 << 16);

using pmrCtrls::RectsMeet;

Integer CellCount(const TkvrDesignRow* Row) {
    return pmrCtrls::ChildCount(Row);
}

TkvrDesignCell* CellAtIndex(const TkvrDesignRow* Row, Integer Index) {
    return dynamic_cast<TkvrDesignCell*>(pmrCtrls::ChildAt(Row, Index));
}

// The static cast relies on a section of this class holding TpmrDesignRows. Only a null section
// gives null here, and callers that may have no section check for it.
TpmrDesignRows* RowsOf(const TpmrSection* Section) {
    return Section != nullptr ? static_cast<TpmrDesignRows*>(Section->DesignRows()) : nullptr;
}

} // namespace

namespace {

// The grid asks for the tab key: Qt would move the focus on with it before
// the key handlers saw it.
class TTabKeyFilter : public QObject {
public:
    explicit TTabKeyFilter(TpmrDesignGrid* Grid) : FGrid(Grid) {}

protected:
    // Passes a plain Tab press straight to the grid's KeyDown. Returning true stops Qt from
    // handling the event further, returning false lets it go on to the widget.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return QObject::eventFilter(Watched, Event);
        const auto* key = static_cast<QKeyEvent*>(Event);
        // Qt reports Shift+Tab as Key_Backtab, so it also passes through here, as do Ctrl+Tab and
        // Alt+Tab.
        if (key->key() != Qt::Key_Tab || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        Word vk = tkKeys::VkTab;
        FGrid->KeyDown(vk, tkControls::ShiftStateOf(key->modifiers()));
        // ProcessKey sets the key to 0 once it has used it; that is the sign to swallow the event.
        return vk == 0;
    }

private:
    TpmrDesignGrid* FGrid;
};

} // namespace

TpmrDesignGrid::TpmrDesignGrid() : FSections(std::make_unique<TpmrSectionList>()) {
    // Without a widget there is nothing to filter keys for or to drop on, but the section list
    // already exists, so the geometry methods still work.
    if (Widget() == nullptr) return;
    FTabFilter = std::make_unique<TTabKeyFilter>(this);
    Widget()->installEventFilter(FTabFilter.get());
    tkDrag::SetDropTarget(Widget(), this);
}

TpmrDesignGrid::~TpmrDesignGrid() {
    // The constructor registered this grid as the drop target, so the pointer has to be withdrawn
    // before the grid is gone.
    tkDrag::SetDropTarget(Widget(), nullptr);
}

// ---------------------------------------------------------------- properties

void TpmrDesignGrid::SetReport(TpmrCustomReport* Value) {
    tkControls::CheckMainThread("TpmrDesignGrid::SetReport");
    // A running drag refers to a cell of the previous report, so it ends before the report
    // changes.
    FDrag.reset();
    FReport = Value;
    FSections = std::make_unique<TpmrSectionList>();
    FSection = nullptr;
    FCurRow = 0;
    FCurCol = 0;
    if (FReport != nullptr) {
        // The list holds every section, hidden ones included. Hidden sections are left out later
        // by their height of 0.
        for (TpmrSection* section : FReport->EnumSections())
            FSections->Add(section);
        SetSection(FSections->FirstNotEmpty());
    }
    DoInvalidate();
}

void TpmrDesignGrid::SetSection(TpmrSection* Value) {
    // Null is ignored, so a click beside the sections or a search without a result keeps the
    // current section. ClearSection is the way to have none.
    if (Value == nullptr || Value == FSection) return;
    FSection = Value;
    SetCaption(Value->Caption());
    InvalidateRows();
}

void TpmrDesignGrid::ClearSection() {
    if (FSection == nullptr) return;
    FSection = nullptr;
    FCurRow = 0;
    FCurCol = 0;
    SetCaption({});
    InvalidateRows();
}

void TpmrDesignGrid::SetShowRuler(bool Value) {
    if (FShowRuler == Value) return;
    FShowRuler = Value;
    DoInvalidate();
}

TpmrDesignRow* TpmrDesignGrid::CurDesignRow() const {
    TpmrDesignRows* rows = RowsOf(FSection);
    // An FCurRow without a matching row gives null, so callers test the result before they use it.
    return rows != nullptr ? dynamic_cast<TpmrDesignRow*>(rows->GetByIndex(FCurRow)) : nullptr;
}

// Resolved afresh from FSection, FCurRow and FCurCol on each call; no cell pointer is cached that
// a delete or move could leave behind.
TpmrDesignCell* TpmrDesignGrid::CurDesignCell() const {
    return dynamic_cast<TpmrDesignCell*>(CellAtIndex(CurDesignRow(), FCurCol));
}

Integer TpmrDesignGrid::MarginLeft() const {
    return FReport != nullptr ? FReport->PrintInfo().MarginLeft : DefaultMargin;
}
Integer TpmrDesignGrid::MarginRight() const {
    return FReport != nullptr ? FReport->PrintInfo().MarginRight : DefaultMargin;
}
Integer TpmrDesignGrid::PageWidth() const {
    return FReport != nullptr ? FReport->PrintInfo().PaperWidth : DefaultPageWidth;
}
Integer TpmrDesignGrid::PageHeight() const {
    return FReport != nullptr ? FReport->PrintInfo().PaperHeight : DefaultPageHeight;
}
// The number of page units that DrawRuler turns into one ruler step.
Integer TpmrDesignGrid::UnitScale() const {
    if (FReport == nullptr) return 100;
    return FReport->PrintInfo().Units == suHiEnglish ? 100 : 10;
}

bool TpmrDesignGrid::IsUpdating() const {
    return TprmCustomControl::IsUpdating();
}

// ---------------------------------------------------------------- geometry

Integer TpmrDesignGrid::Zoom() const {
    const Integer page = PageWidth();
    if (page <= 0) return 1;
    // Pixels per 100 page units. A client width of 827 on a page of 8268 gives 82700 / 8268 = 10.
    // The Int64 keeps the product from overflowing, and the minimum of 1 keeps margins from
    // collapsing to nothing on a very narrow grid.
    return std::max(1, static_cast<Integer>(Int64{ClientRect().Width()} * 100 / page));
}

Integer TpmrDesignGrid::RulerHeight() const {
    Integer height = 20;
    if (TFrameheart* core = prmEngines::Core()) core->ScaleValue(height);
    return height;
}

TRect TpmrDesignGrid::RulerRect() const {
    TRect r = ClientRect();
    // A hidden ruler gives an empty rectangle at the top, so RowsRect and InvalidateRows can use
    // its Bottom in both cases.
    r.Bottom = FShowRuler ? r.Top + RulerHeight() : r.Top;
    return r;
}

TRect TpmrDesignGrid::RowsRect() const {
    TRect r = ClientRect();
    r.Top = RulerRect().Bottom;
    // Margins are in page units and become pixels through Zoom(): 394 * 10 / 100 = 39.
    r.Left += MarginLeft() * Zoom() / 100;
    r.Right -= MarginRight() * Zoom() / 100;
    // Margins wider than the client area would turn the rectangle inside out; an empty one makes
    // SizeColumn give up instead.
    if (r.Right < r.Left) r.Right = r.Left;
    return r;
}

Integer TpmrDesignGrid::RowHeight() const {
    return FontHeight() + prmUtils::PointsToPixels(2);
}

Integer TpmrDesignGrid::SectionHeight(const TpmrSection* Section) const {
    if (Section == nullptr || !Section->IsVisible()) return 0;
    // One row height for the caption and one for the empty strip under the rows, where a drop
    // starts a new row. Three rows of 20 pixels take (3 + 2) * 20 = 100. PaintSection draws to the
    // same layout, so the two must change together.
    return (RowsOf(Section)->Count() + 2) * RowHeight();
}

// Finds the band by adding up the heights of the sections before it. A hidden section adds 0 and
// gets an empty band; a section that is not in the list gets an empty rectangle.
TRect TpmrDesignGrid::SectionRect(const TpmrSection* Section) const {
    TRect r = RowsRect();
    for (Integer i = 0; i < FSections->Count(); ++i) {
        const TpmrSection* section = FSections->Items(i);
        const Integer height = SectionHeight(section);
        if (section == Section) {
            r.Bottom = r.Top + height;
            return r;
        }
        r.Top += height;
    }
    return {};
}

TpmrSection* TpmrDesignGrid::SectionAt(Integer Y) const {
    for (Integer i = 0; i < FSections->Count(); ++i) {
        TpmrSection* section = FSections->Items(i);
        // A hidden section has a band of no height whose edge would still match Y below.
        if (SectionHeight(section) == 0) continue;
        const TRect r = SectionRect(section);
        // Both edges count, so a Y on the border of two sections belongs to the upper one, which
        // is met first.
        if (Y >= r.Top && Y <= r.Bottom) return section;
    }
    return nullptr;
}

TpmrDesignRow* TpmrDesignGrid::DesignRowAt(Integer Y) const {
    TpmrSection* section = SectionAt(Y);
    if (section == nullptr) return nullptr;
    const Integer captionBottom = SectionRect(section).Top + RowHeight();
    // The caption is not a row, and the height test guards the division below.
    if (Y < captionBottom || RowHeight() <= 0) return nullptr;
    // With the caption ending at 40 and rows of 20, Y = 65 gives (65 - 40) / 20 = row 1. In the
    // empty strip the index equals the row count, which has no row.
    return dynamic_cast<TpmrDesignRow*>(RowsOf(section)->GetByIndex((Y - captionBottom) / RowHeight()));
}

TRect TpmrDesignGrid::DesignRowRect(const TpmrDesignRow* Row) const {
    if (Row == nullptr) return {};
    // The section is taken from the row itself, so this also works for rows outside the current
    // section.
    const auto* section = dynamic_cast<const TpmrSection*>(Row->Section());
    if (SectionHeight(section) == 0) return {};
    TRect r = SectionRect(section);
    // The extra 1 skips the caption: row 0 starts one row height below the top of the band.
    r.Top += (1 + Row->Index()) * RowHeight();
    r.Bottom = r.Top + RowHeight();
    return r;
}

TRect TpmrDesignGrid::CellRect(const TpmrDesignRow* Row, Integer Col) const {
    if (Row == nullptr) return {};
    return Row->GetCellRect(DesignRowRect(Row), Col);
}

Integer TpmrDesignGrid::CellAt(const TpmrDesignRow* Row, Integer X) const {
    const Integer count = CellCount(Row);
    for (Integer col = 0; col < count; ++col) {
        const TRect r = CellRect(Row, col);
        // The right edge is excluded, so neighbouring cells cannot both claim a point, and cells
        // without width are passed over. -1 means no cell.
        if (r.Right > r.Left && X >= r.Left && X < r.Right) return col;
    }
    return -1;
}

Integer TpmrDesignGrid::SizingCell(const TpmrDesignRow* Row, Integer X) const {
    return pmrCtrls::SizingCell(
        CellCount(Row), [&](Integer Col) { return CellRect(Row, Col); }, X, UseRightToLeftAlignment());
}

// Rows of all sections in list order, hidden sections included, so the neighbour of a section's
// first row is the last row of a section before it.
std::vector<TpmrDesignRow*> TpmrDesignGrid::AllRows() const {
    std::vector<TpmrDesignRow*> rows;
    for (Integer i = 0; i < FSections->Count(); ++i)
        for (TpmrDesignRow* row = RowsOf(FSections->Items(i))->First(); row != nullptr; row = row->Next())
            rows.push_back(row);
    return rows;
}

// ---------------------------------------------------------------- cursor and events

void TpmrDesignGrid::SetCurCell(Integer Row, Integer Col) {
    TpmrDesignRows* rows = RowsOf(FSection);
    const Integer rowCount = rows != nullptr ? rows->Count() : 0;
    // The inner max keeps the upper bound at 0 for an empty section, since std::clamp needs a
    // range that is not reversed.
    const Integer row = std::clamp(Row, 0, std::max(rowCount - 1, 0));
    // The column is limited by the row just chosen, not by the old one: going from a row of five
    // cells to one of two turns column 4 into 1.
    const Integer col =
        std::clamp(Col, 0, std::max(CellCount(rows != nullptr ? rows->GetByIndex(row) : nullptr) - 1, 0));
    if (row == FCurRow && col == FCurCol) return;
    // Marks the old row before the fields change and the new one after, so both the lost and the
    // gained cursor are redrawn.
    DoInvalidate(FCurRow, FCurCol);
    FCurRow = row;
    FCurCol = col;
    DoInvalidate(FCurRow, FCurCol);
    if (CurDesignCell() != nullptr) CellChanged();
}

// Calls the assigned handler first, then the virtual method. The cell can be null, as when
// DeleteCell has removed the last one.
void TpmrDesignGrid::CellChanged() {
    TpmrDesignCell* cell = CurDesignCell();
    if (OnCellChanged) OnCellChanged(this, cell);
    DoCellChanged(cell);
}

void TpmrDesignGrid::EditCell(TpmrDesignCell* Cell) {
    if (OnEditCell) OnEditCell(this, Cell);
    DoEditCell(Cell);
    // The edit may have changed how the cell looks, so the rows are redrawn after both the handler
    // and DoEditCell have run.
    InvalidateRows();
}

void TpmrDesignGrid::EditSection(TpmrSection* Section) {
    if (OnEditSection) OnEditSection(this, Section);
    DoEditSection(Section);
}

// The column is not used: the smallest area redrawn for a cell is its whole row.
void TpmrDesignGrid::DoInvalidate(Integer Row, Integer /*Col*/) {
    DoInvalidate(Row);
}

void TpmrDesignGrid::DoInvalidate(Integer Row) {
    // A row index has a meaning only within the current section.
    if (IsUpdating() || FSection == nullptr) return;
    DoInvalidate(DesignRowRect(dynamic_cast<TpmrDesignRow*>(RowsOf(FSection)->GetByIndex(Row))));
}

void TpmrDesignGrid::InvalidateRuler() {
    DoInvalidate(RulerRect());
}
void TpmrDesignGrid::InvalidateRow() {
    DoInvalidate(FCurRow);
}
void TpmrDesignGrid::InvalidateRows() {
    TRect r = ClientRect();
    r.Top = RulerRect().Bottom;
    DoInvalidate(r);
}
void TpmrDesignGrid::InvalidateCell(TpmrDesignCell* Cell) {
    if (Cell == nullptr || FSection == nullptr || IsUpdating()) return;
    // Goes by the cell's own row, which may lie in a section other than the current one.
    DoInvalidate(DesignRowRect(dynamic_cast<TpmrDesignRow*>(Cell->Row())));
}
void TpmrDesignGrid::InvalidateCurrent() {
    DoInvalidate(FCurRow, FCurCol);
}

void TpmrDesignGrid::DoEnter() {
    TprmCustomControl::DoEnter();
    InvalidateCurrent();
}

void TpmrDesignGrid::DoExit() {
    TprmCustomControl::DoExit();
    // Losing the focus breaks off a drag or a column resize, so no later mouse move carries it on.
    EndCapture();
    InvalidateCurrent();
}

// ---------------------------------------------------------------- painting

void TpmrDesignGrid::DrawRuler(TCanvas& Canvas, const TRect& R, const TRect& /*Clip*/) {
    TRulerInfo info;
    // Pixels per UnitScale() page units: 827 pixels over a page of 8268 at scale 100 give a step
    // of about 10. The double keeps the fraction, which would otherwise add up along the ruler.
    info.Step = PageWidth() > 0 ? double(R.Width()) * UnitScale() / PageWidth() : 0;
    info.Pos = FXPos;
    info.MarginX = MarginLeft();
    info.MarginY = MarginRight();
    info.Zoom = Zoom();
    info.DPI = 1000;
    pmrUtils::DrawHRuler(Canvas, R, info);
}

void TpmrDesignGrid::DrawRow(TCanvas& Canvas, TpmrDesignRow* Row, const TRect& R, const TRect& Clip, TPaintInfo Info) {
    // Without a total width the cells have no shares to draw, so the row shows a note in their
    // place and stays visible in the design.
    if (Row->SumWidth() == 0) {
        Canvas.Brush().SetColor(Color());
        Canvas.FillRect(R);
        TRect text = R;
        prmTextUtils::DrawString(Canvas, "[SumWidth = 0]", text, {txtCenter, txtMiddle, txtSingleLine});
        return;
    }
    Integer index = 0;
    for (TpmrDesignCell* cell = Row->First(); cell != nullptr; cell = cell->Next(), ++index) {
        const TRect r = Row->GetCellRect(R, index);
        if (r.Right <= r.Left || !RectsMeet(r, Clip)) continue;
        // Info is a copy, so the column set here does not reach the caller.
        Info.ColIndex = index;
        cell->Paint(Canvas, nullptr, r, Info);
    }
}

void TpmrDesignGrid::PaintSection(TCanvas& Canvas, TpmrSection* Section, const TRect& Band, const TRect& Clip) {
    const Integer h = RowHeight();
    const bool rtl = UseRightToLeftAlignment();
    TRect caption{Band.Left, Band.Top, Band.Right, Band.Top + h};
    Canvas.Brush().SetColor(Color());
    Canvas.FillRect(caption);
    TRect tag = caption;
    // The tag sits at the left end for right to left and at the right end otherwise. The limits
    // keep it inside the band: with a band from 40 to 200 the left edge would be 200 - 230 = -30
    // and becomes 40.
    if (rtl)
        tag.Right = std::min(caption.Right, caption.Left + CaptionTagWidth);
    else
        tag.Left = std::max(caption.Left, caption.Right - CaptionTagWidth);
    Canvas.Brush().SetColor(Section == FSection ? CurrentSectionColor : OtherSectionColor);
    Canvas.FillRect(tag);
    {
        // The bold white font and the clear brush are meant for the caption alone; restoring the
        // canvas keeps them out of the rows.
        const TprmSaveCanvas saved = TprmSaveCanvas::Create(Canvas);
        Canvas.Font().SetStyle(TFontStyles{fsBold});
        Canvas.Font().SetColor(clWhite);
        Canvas.Brush().SetStyle(bsClear);
        TTextFlags flags{txtCenter, txtMiddle, txtSingleLine};
        if (rtl) flags.Include(txtRtlReading);
        prmTextUtils::DrawString(Canvas, Section->Caption(), tag, flags);
        saved.Restore(Canvas);
    }

    TPaintInfo info;
    TRect r{Band.Left, caption.Bottom, Band.Right, caption.Bottom + h};
    Integer index = 0;
    for (TpmrDesignRow* row = RowsOf(Section)->First(); row != nullptr; row = row->Next(), ++index) {
        if (RectsMeet(r, Clip)) {
            // Set up anew for each row, because the section and the row may both change it below.
            info.Init();
            info.FirstRow = 0;
            // -1 matches no row or column, so only the current section shows the cursor.
            info.CurRow = Section == FSection ? FCurRow : -1;
            info.CurCol = Section == FSection ? FCurCol : -1;
            info.BackColor = Color();
            info.FontColor = clNone;
            info.Options.Include(pntFocus);
            if (rtl) info.Options.Include(pntRightToLeft);
            info.ControlFocused = Focused();
            Section->UpdatePaintInfo(info);
            // Runs after the section's update, so the row has the last word on shared settings.
            row->UpdatePaintInfo(info);
            info.RowIndex = index;
            DrawRow(Canvas, row, r, Clip, info);
        }
        r.Top = r.Bottom;
        r.Bottom += h;
    }
    // After the loop r is the empty strip below the last row, the second of the two extra heights
    // in SectionHeight. Drawing the cells may have changed the brush, so it is set again.
    Canvas.Brush().SetColor(Color());
    Canvas.Brush().SetStyle(bsSolid);
    Canvas.FillRect(r);
}

// Draws the ruler, then the section bands that meet the clip, then fills what they leave free: the
// space under the last band and the two margins.
void TpmrDesignGrid::Paint() {
    TCanvas* canvas = Canvas();
    if (canvas == nullptr) return;
    canvas->Font().Assign(Font());
    canvas->Brush().SetColor(Color());
    canvas->Brush().SetStyle(bsSolid);
    if (IsUpdating()) return;
    const TRect clip = canvas->ClipRect();
    if (FShowRuler && RectsMeet(RulerRect(), clip)) {
        const TprmSaveCanvas saved = TprmSaveCanvas::Create(*canvas);
        DrawRuler(*canvas, RulerRect(), clip);
        saved.Restore(*canvas);
    }
    const TRect rows = RowsRect();
    Integer bottom = rows.Top;
    for (Integer i = 0; i < FSections->Count(); ++i) {
        TpmrSection* section = FSections->Items(i);
        if (SectionHeight(section) == 0) continue;
        const TRect band = SectionRect(section);
        // Set again for each section, since drawing the one before may have left another font on
        // the canvas.
        canvas->Font().Assign(Font());
        if (RectsMeet(band, clip)) PaintSection(*canvas, section, band, clip);
        // Moves on even for a band outside the clip, so the fill below starts under the last
        // visible section and not over it.
        bottom = band.Bottom;
    }
    canvas->Brush().SetColor(Color());
    canvas->Brush().SetStyle(bsSolid);
    const TRect client = ClientRect();
    if (bottom < rows.Bottom) canvas->FillRect({rows.Left, bottom, rows.Right, rows.Bottom});
    canvas->FillRect({client.Left, rows.Top, rows.Left, client.Bottom});
    canvas->FillRect({rows.Right, rows.Top, client.Right, client.Bottom});
}

// ---------------------------------------------------------------- mouse

void TpmrDesignGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseDown(Button, Shift, X, Y);
    // The second press of a double click keeps the position of the first, which DblClick reads
    // from FClkX and FClkY.
    if (Shift.Contains(ssDouble)) return;
    FClkX = X;
    FClkY = Y;
    FState = pgsNone;
    TpmrDesignRow* row = DesignRowAt(Y);
    // Must come before SetCurCell, which checks the row and column against the current section. A
    // click on a caption gets this far and selects the section only.
    SetSection(SectionAt(Y));
    if (row == nullptr) return;
    // Tested before the cell, because a point close to a border also lies inside a cell.
    const Integer sizing = SizingCell(row, X);
    if (sizing >= 0) {
        FClkRow = row->Index();
        FClkCol = sizing;
        FState = pgsResizeCol;
        FCapturing = true;
        return;
    }
    const Integer col = CellAt(row, X);
    if (col < 0) return;
    SetCurCell(row->Index(), col);
    FState = pgsDown;
}

void TpmrDesignGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseMove(Shift, X, Y);
    if (FShowRuler && X != FXPos) {
        const TRect ruler = RulerRect();
        // Clears the mark at its old place; the second call draws it at the new one. At 100 the
        // strip runs from 100 - 2 - 1 = 97 to 103, one pixel wider than the mark on each side.
        DoInvalidate(TRect{FXPos - RulerMarkWidth / 2 - 1, ruler.Top, FXPos + RulerMarkWidth / 2 + 1, ruler.Bottom});
        FXPos = X;
        DoInvalidate(TRect{FXPos - RulerMarkWidth / 2 - 1, ruler.Top, FXPos + RulerMarkWidth / 2 + 1, ruler.Bottom});
    }
    switch (FState) {
    case pgsDown:
        // A small movement during a click is not yet a drag. StartDrag moves FState on to pgsDrag;
        // without a current cell it returns null and the state stays as it is.
        if (std::abs(X - FClkX) > tkDrag::DragThreshold || std::abs(Y - FClkY) > tkDrag::DragThreshold) {
            FDrag = StartDrag();
            FCapturing = FDrag != nullptr;
        }
        return;
    case pgsResizeCol:
        SizeColumn(X - FClkX);
        // The next move is measured from here, so each step passes on only the distance since the
        // last one.
        FClkX = X;
        return;
    default:
        break;
    }
    // The cursor shape follows the mouse only while no button action is under way.
    if (Widget() == nullptr || FState != pgsNone) return;
    TpmrDesignRow* row = DesignRowAt(Y);
    if (row != nullptr && SizingCell(row, X) >= 0)
        Widget()->setCursor(Qt::SplitHCursor);
    else
        Widget()->unsetCursor();
}

void TpmrDesignGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseUp(Button, Shift, X, Y);
    // A drag started here ends here: the drop lands on this grid.
    std::unique_ptr<TpmrDragNode> drag = std::move(FDrag);
    // FState must still be pgsDrag at this point, so EndCapture, which resets it, comes last.
    if (drag != nullptr && FState == pgsDrag && DragOver(drag.get(), X, Y))
        DragDrop(*drag, X, Y, Shift.Contains(ssCtrl));
    EndCapture();
}

// The common end of a drag or resize: on mouse up, on a key press and when the focus leaves.
void TpmrDesignGrid::EndCapture() {
    FDrag.reset();
    FCapturing = false;
    FState = pgsNone;
}

void TpmrDesignGrid::DblClick() {
    TpmrDesignRow* row = DesignRowAt(FClkY);
    // Uses the point of the first press, since the event brings no coordinates of its own.
    const Integer col = row != nullptr ? CellAt(row, FClkX) : -1;
    if (col >= 0) {
        EditCell(dynamic_cast<TpmrDesignCell*>(CellAtIndex(row, col)));
        return;
    }
    TpmrSection* section = SectionAt(FClkY);
    // A double click away from the cells first makes another section current; on the current one
    // it opens the section for editing.
    if (section != nullptr && section != FSection)
        SetSection(section);
    else if (FSection != nullptr)
        EditSection(FSection);
}

// ---------------------------------------------------------------- sizing

void TpmrDesignGrid::SizeColumn(Integer Delta) {
    const TRect rows = RowsRect();
    // The width also goes into the conversion below, so an empty row area has to stop here.
    if (Delta == 0 || rows.Width() <= 0 || FSection == nullptr) return;
    // Works on FClkRow and FClkCol, not on the cursor, so callers set these first: MouseDown for
    // the mouse, ProcessKey for the keys.
    auto* row = dynamic_cast<TpmrDesignRow*>(RowsOf(FSection)->GetByIndex(FClkRow));
    TkvrDesignCell* cell = CellAtIndex(row, FClkCol);
    // The last cell has no following cell to share a border with, so there is nothing to size.
    if (cell == nullptr || cell->Next() == nullptr) return;
    // The mouse distance is in pixels while cell widths are in design units; the row's total width
    // and the pixel width of the row area relate the two.
    const Integer delta = pmrCtrls::DesignDelta(Delta, row->SumWidth(), rows.Width());
    if (pmrCtrls::ResizeCells(cell, delta, UseRightToLeftAlignment())) DoInvalidate(FClkRow);
}

// ---------------------------------------------------------------- dragging

std::unique_ptr<TpmrDragNode> TpmrDesignGrid::StartDrag() {
    // MouseDown has put the cursor on the pressed cell, so the current cell is the one to drag.
    TpmrDesignCell* cell = CurDesignCell();
    if (cell == nullptr) return nullptr;
    FState = pgsDrag;
    auto drag = std::make_unique<TpmrDragNode>(cell);
    drag->SetDragTarget(this);
    return drag;
}

bool TpmrDesignGrid::DragOver(const TpmrDragNode* Source, Integer /*X*/, Integer /*Y*/) const {
    // The position plays no part: with a report set, a drag that carries a cell is accepted over
    // the whole grid. DragDrop decides where it lands.
    return Source != nullptr && Source->Node() != nullptr && FReport != nullptr;
}

bool TpmrDesignGrid::DropAccepted(TDragObject& Source, Integer X, Integer Y) {
    const TRect client = ClientRectInWindow();
    // The point arrives in window coordinates and is shifted to the grid's own. Another kind of
    // drag object becomes null in the cast, which DragOver refuses.
    return DragOver(dynamic_cast<TpmrDragNode*>(&Source), X - client.Left, Y - client.Top);
}

void TpmrDesignGrid::DropObject(TDragObject& Source, Integer X, Integer Y, TShiftState Shift) {
    auto* node = dynamic_cast<TpmrDragNode*>(&Source);
    if (node == nullptr) return;
    const TRect client = ClientRectInWindow();
    // Leads to the same DragDrop as MouseUp, so both ways of dropping follow the same rules, with
    // Ctrl asking for a copy.
    DragDrop(*node, X - client.Left, Y - client.Top, Shift.Contains(ssCtrl));
}

// The row under Y; below a section's rows a new row of that section; else a
// new row of Fallback (nullptr: none).
TpmrDesignRow* TpmrDesignGrid::DropTarget(Integer Y, TpmrSection* Fallback) {
    if (TpmrDesignRow* row = DesignRowAt(Y)) return row;
    TpmrSection* section = SectionAt(Y);
    if (section == nullptr) section = Fallback;
    // The row is added at once, so this may be called only for a drop that is really taking place,
    // not to test a position.
    return section != nullptr ? RowsOf(section)->Add() : nullptr;
}

// The cell under X and whether X is past the middle of its rectangle, taken
// before the row changes.
TpmrDesignGrid::TDropPlace TpmrDesignGrid::DropPlace(const TpmrDesignRow* Row, Integer X) const {
    const Integer under = CellAt(Row, X);
    const TRect r = CellRect(Row, under);
    return {CellAtIndex(Row, under), X > (r.Left + r.Right) / 2};
}

// Before the cell of the place when the point was past its middle, else after it.
void TpmrDesignGrid::PlaceBeside(TkvrDesignCell* Cell, const TDropPlace& Place) {
    // With no cell under the point, or with the cell itself there, the order stays as it is.
    if (Place.Over == nullptr || Place.Over == Cell) return;
    if (Place.Before)
        Cell->MoveBefore(Place.Over);
    else
        Cell->MoveAfter(Place.Over);
}

void TpmrDesignGrid::FreeRowIfEmpty(TpmrDesignRow* Row) {
    // A row that still has cells is kept, so this can be called after each move without a check.
    if (Row == nullptr || Row->First() != nullptr) return;
    if (TkvrDesignRows* rows = Row->DesignRows()) rows->Remove(Row);
}

// Handles three cases: a new cell is adopted by the row under the point, a cell dropped on its own
// row changes its order, and a cell dropped on another row moves there. With Copy set, the last
// two leave the original in place and create a cell from its layout.
void TpmrDesignGrid::DragDrop(TpmrDragNode& Source, Integer X, Integer Y, bool Copy) {
    TpmrDesignCell* cell = Source.Node();
    if (cell == nullptr || FReport == nullptr) return;
    if (Source.IsNewNode()) {
        TpmrDesignRow* target = DesignRowAt(Y);
        if (target != nullptr)
            SetSection(dynamic_cast<TpmrSection*>(target->Section()));
        else if (FSection != nullptr)
            target = RowsOf(FSection)->Add();
        if (target == nullptr) return;
        // The place is worked out first, because the adopted cell takes up room and shifts the
        // rectangles of the others.
        const TDropPlace place = DropPlace(target, X);
        PlaceBeside(target->Adopt(Source.TakeNewNode()), place);
    } else {
        auto* source = dynamic_cast<TpmrDesignRow*>(cell->Row());
        TpmrDesignRow* target = DropTarget(Y, nullptr);
        if (target == nullptr || source == nullptr) return;
        TpmrLayout* layout = cell->Layout();
        if (target == source) {
            SetSection(dynamic_cast<TpmrSection*>(source->Section()));
            const Integer under = CellAt(target, X);
            TkvrDesignCell* over = CellAtIndex(target, under);
            // A drop on the dragged cell itself or beside the cells changes nothing.
            if (over != nullptr && over != cell) {
                if (Copy && layout != nullptr) {
                    TkvrDesignCell* made = layout->CreateDesignCell(target, true);
                    made->MoveAfter(over);
                } else if (!Copy) {
                    PlaceBeside(cell, DropPlace(target, X));
                }
            }
        } else if (Copy) {
            if (layout != nullptr) layout->CreateDesignCell(target, true);
        } else {
            cell->SetNodes(target);
            // Comes after the move, since only then is it known whether the old row has lost its
            // last cell.
            FreeRowIfEmpty(source);
        }
    }
    // The move may have removed a row of the current section. With the cursor on row 3 and three
    // rows left it goes to 2; with none left it goes to 0.
    FCurRow = std::min(FCurRow, std::max(RowsOf(FSection)->Count() - 1, 0));
    InvalidateRows();
}

// ---------------------------------------------------------------- row and width commands

void TpmrDesignGrid::MakeEqual() {
    TpmrDesignRow* row = CurDesignRow();
    if (row == nullptr) return;
    // The qualified call takes the base class version of First, which yields the base cell type
    // that the loop walks through.
    for (TkvrDesignCell* cell = row->TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
        cell->SetWidth(1000);
    InvalidateRow();
}

void TpmrDesignGrid::AlignCells() {
    for (TpmrDesignRow* row : AllRows()) {
        // Read before the loop, because each SetWidth changes the row's sum.
        const Integer total = row->SumWidth();
        if (total == 0) continue;
        for (TkvrDesignCell* cell = row->TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
            cell->SetWidth(static_cast<Integer>(Int64{cell->Width()} * 100 / total) * 10);
    }
    InvalidateRows();
}

void TpmrDesignGrid::AlignCellsAs(bool Up) {
    TpmrDesignRow* current = CurDesignRow();
    if (current == nullptr) return;
    const std::vector<TpmrDesignRow*> rows = AllRows();
    const auto at = std::find(rows.begin(), rows.end(), current);
    // The first row has no neighbour above and the last has none below.
    if (at == rows.end() || (Up && at == rows.begin()) || (!Up && at + 1 == rows.end())) return;
    const TpmrDesignRow* neighbour = Up ? *(at - 1) : *(at + 1);
    std::vector<Integer> widths;
    // The widths are copied in full before any cell of the current row is changed.
    for (TkvrDesignCell* cell = neighbour->TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
        widths.push_back(cell->Width());
    std::vector<TkvrDesignCell*> cells;
    for (TkvrDesignCell* cell = current->TkvrDesignRow::First(); cell != nullptr; cell = cell->Next())
        cells.push_back(cell);
    if (widths.empty() || cells.empty()) return;
    // With no more cells than widths, the last cell takes the sum of those left over: widths 100,
    // 200, 300 on two cells give 100 and 500.
    if (cells.size() <= widths.size()) {
        for (size_t i = 0; i + 1 < cells.size(); ++i)
            cells[i]->SetWidth(widths[i]);
        Integer rest = 0;
        for (size_t i = cells.size() - 1; i < widths.size(); ++i)
            rest += widths[i];
        cells.back()->SetWidth(rest);
    } else {
        // With more cells than widths, the last width is split among the cells left over: widths
        // 100, 300 on four cells give 100, then 300 / (4 - 2 + 1) = 100 for each of the other
        // three.
        const size_t last = widths.size() - 1;
        for (size_t i = 0; i < last; ++i)
            cells[i]->SetWidth(widths[i]);
        const Integer share = widths[last] / static_cast<Integer>(cells.size() - widths.size() + 1);
        for (size_t i = last; i < cells.size(); ++i)
            cells[i]->SetWidth(share);
    }
    DoInvalidate();
}

void TpmrDesignGrid::MoveRow(bool Up) {
    TpmrDesignRow* row = CurDesignRow();
    if (row == nullptr) return;
    if (!(Up ? row->MoveUp() : row->MoveDown())) return;
    // The cursor follows the moved row. The current cell is still the same one, so CellChanged is
    // not called.
    FCurRow = row->Index();
    InvalidateRows();
}

void TpmrDesignGrid::LineUp() {
    MoveRow(true);
}
void TpmrDesignGrid::LineDown() {
    MoveRow(false);
}

void TpmrDesignGrid::LineDelete() {
    TpmrDesignRow* row = CurDesignRow();
    if (row == nullptr) return;
    // Asked before anything changes, so a refusal leaves the row and the cursor as they were.
    if (!prmClasses::MsgBox()->MsgWarning(prmLangs::_("reports->msgDeleteCurrentRow"))) return;
    RowsOf(FSection)->Remove(row);
    // Deleting the last row moves the cursor up to the new last one; in an empty section it rests
    // at 0.
    FCurRow = std::min(FCurRow, std::max(RowsOf(FSection)->Count() - 1, 0));
    InvalidateRows();
}

void TpmrDesignGrid::DeleteCell() {
    TpmrDesignCell* cell = CurDesignCell();
    if (cell == nullptr) return;
    TpmrDesignRow* row = CurDesignRow();
    row->Remove(cell);
    // A row without cells is not kept; it goes together with its last cell.
    if (row->First() == nullptr) {
        RowsOf(FSection)->Remove(row);
        FCurRow = std::min(FCurRow, std::max(RowsOf(FSection)->Count() - 1, 0));
    }
    // Comes after the row is settled, because CurDesignRow may now be another row with fewer
    // cells.
    FCurCol = std::min(FCurCol, std::max(CellCount(CurDesignRow()) - 1, 0));
    // Called directly, since the cursor may have the same row and column as before while another
    // cell, or none, now stands there.
    CellChanged();
    InvalidateRows();
}

// ---------------------------------------------------------------- keys

void TpmrDesignGrid::KeyDown(Word& Key, TShiftState Shift) {
    // Any key breaks off a drag or resize first and is then handled as usual.
    if (FCapturing) EndCapture();
    TprmCustomControl::KeyDown(Key, Shift);
    // The base class may have used the key up, which a value of 0 shows.
    if (Key != 0) ProcessKey(Key, Shift);
}

// Cursor movement is tried first, the commands after it. A used key is set to 0 and gives true;
// another one is left unchanged for the caller.
bool TpmrDesignGrid::ProcessKey(Word& Key, TShiftState Shift) {
    const TKeyAction action = prmGrids::KeyStateToKeyEvent(Key, Shift);
    const Integer toRight = UseRightToLeftAlignment() ? -1 : 1;
    const Integer rows = FSection != nullptr ? RowsOf(FSection)->Count() : 0;
    Integer row = 0;
    Integer col = 0;
    // Holds the current position and the last valid indexes; without rows or cells the last index
    // is -1.
    const pmrCtrls::TCursorMove from{FCurRow, FCurCol, rows - 1, CellCount(CurDesignRow()) - 1,
                                     UseRightToLeftAlignment()};
    if (pmrCtrls::CursorTarget(action.Key, from, row, col)) {
        SetCurCell(row, col);
        Key = 0;
        return true;
    }
    switch (action.Key) {
    case kvTab:
        // SetSection ignores null, so the current section stays if no other is found.
        SetSection(FSections->NextNotEmpty(FSection));
        break;
    case kvDelete:
        DeleteCell();
        break;
    case kvWordLeft:
    case kvWordRight:
        // SizeColumn takes its cell from the click fields, so the keyboard puts the cursor
        // position there first.
        FClkRow = FCurRow;
        FClkCol = FCurCol;
        FState = pgsDown;
        SizeColumn((action.Key == kvWordLeft ? 1 : -1) * toRight);
        break;
    case kvScrollUp:
        LineUp();
        break;
    case kvScrollDown:
        LineDown();
        break;
    case kvReturn:
    case kvEdit:
        break;
    default:
        return false;
    }
    Key = 0;
    return true;
}

// ---------------------------------------------------------------- menu

void TpmrDesignGrid::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    TprmCustomControl::DoBuildMenu(MousePos, Handled);
    // The menu holder is shared, so entries from an earlier menu have to go before new ones are
    // added.
    prmEngines::MenuHolder()->Clear();
    const auto add = [](const std::string& Caption, std::function<void()> Run, const std::string& Name = {},
                        const std::string& Parent = {}, bool SubMenu = false) {
        pmrCtrls::AddMenuEntry(Caption, std::move(Run), Name, Parent, SubMenu);
    };
    add("reports->MakeEqualMnu", [this] { MakeEqual(); });
    add("reports->AlignCellsMnu", [this] { AlignCells(); });
    add("reports->AlignCellsAsUpMnu", [this] { AlignCellsAs(true); });
    add("reports->AlignCellsAsDownMnu", [this] { AlignCellsAs(false); });
    add("reports->LineUpMnu", [this] { LineUp(); });
    add("reports->LineDownMnu", [this] { LineDown(); });
    add("reports->LineDeleteMnu", [this] { LineDelete(); });
    if (FSection != nullptr) {
        add("-", nullptr);
        // Entered under the name Sections ahead of the section entries, which give that name as
        // their parent.
        add("reports->SectionsMnu", nullptr, "Sections", {}, true);
        for (Integer i = 0; i < FSections->Count(); ++i) {
            TpmrSection* section = FSections->Items(i);
            // The action keeps plain pointers to the grid and the section, so the menu is good
            // only as long as both exist.
            add(
                section->Caption() + "{$t-}", [this, section] { SetSection(section); }, {}, "Sections");
        }
    }
    Handled = true;
}

void TpmrDesignGrid::ShowBuildMenu(TPoint MousePos) {
    // Shows what the menu holder contains at that moment, so DoBuildMenu has to fill it first.
    prmEngines::MenuHolder()->Popup(this, MousePos.X, MousePos.Y);
}
