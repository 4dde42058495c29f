#pragma once

// The report engine's controls (unit pmrCtrls):
// - TpmrBrowseGrid: a generated report on screen. Header rows stay at the
//   top, footer rows at the bottom, result rows scroll between them; every
//   row paints itself cell by cell in its design row's proportions. Cursor,
//   find, copy, sort, group, select, delete, hide and show columns, column
//   sizing by mouse and keys, drill-down by double-click.
// - TpmrDesignGrid: a report's sections, design rows and design cells for
//   editing: cursor, sizing, drag and drop of cells (TpmrDragNode), row
//   moves, width alignment, the property editors through its events.
// - The property combo boxes of the designer's pages (pen style, text
//   alignment, font size, a design cell, a printer) and the button that
//   browses the report of the report form it sits on.
// The grids point to the report and never own it: set Report to none
// before the report is freed. Column sizing draws its two guide lines as an
// overlay over the painted rows (PaintOver). Main thread only.
//
// Sources: pmrCtrls.cpp (the browse grid), pmrCtrlsDesign.cpp (the design
// grid), pmrCtrlsCombos.cpp (the combo boxes and the button).

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsImageButtons.h"
#include "framework/graphics/prmControls.h"
#include "framework/grids/prmGrids.h"

#include <functional>
#include <memory>
#include <string>

class TpmrBrowseGrid;
class TpmrDesignGrid;

using TOnCellChanged = std::function<void(TControl* Sender, TkvrCell* Cell)>;
using TpmrOnEditCell = std::function<void(TControl* Sender, TpmrDesignCell* Cell)>;
using TpmrOnEditSection = std::function<void(TControl* Sender, TpmrSection* Section)>;
using TpmrOnCellChanged = std::function<void(TControl* Sender, TpmrDesignCell* Cell)>;

namespace pmrCtrls {
// Within this many pixels of a cell's edge the mouse sizes the column.
inline constexpr Integer SizingZone = 3;
// A sized column must stay wider than this many design units.
inline constexpr Integer MinCellWidth = 10;
// The design-unit change of a pixel delta over a row of Total units drawn
// Pixels wide (multiply, then divide, rounded as the platform does); 0
// without pixels.
Integer DesignDelta(Integer Delta, Integer Total, Integer Pixels);
// Grows Cell by Delta design units and shrinks the cell after it by as
// much (the reverse for right to left); nothing when there is no next cell
// or either width would be MinCellWidth or less. Whether it changed.
bool ResizeCells(TkvrDesignCell* Cell, Integer Delta, bool RightToLeft);
// The cell (of Count, laid out by CellRect) whose column a point at X sizes:
// a trailing edge within SizingZone sizes its cell, a leading edge the cell
// before; -1 outside every sizing zone.
Integer SizingCell(Integer Count, const std::function<TRect(Integer Col)>& CellRect, Integer X, bool RightToLeft);
bool RectsMeet(const TRect& A, const TRect& B);
// The nodes hanging in Node, and the one Index steps from its first (nullptr past the end).
Integer ChildCount(const TkvrNode* Node);
TkvrNode* ChildAt(const TkvrNode* Node, Integer Index);
// Where a cursor key moves the cursor of a report grid: row and column one
// step on (left and right mirrored for right to left), the first or last
// cell of the row, the first or last row. Whether the key is one of them.
struct TCursorMove {
    Integer Row, Col;         // the cursor now
    Integer LastRow, LastCol; // the last row, and the last cell of the row
    bool RightToLeft;
};
bool CursorTarget(TKeyEvent Key, const TCursorMove& From, Integer& Row, Integer& Col);
// An entry of the shared menu holder that runs Run when chosen.
void AddMenuEntry(const std::string& Caption, std::function<void()> Run, const std::string& Name = {},
                  const std::string& Parent = {}, bool SubMenu = false, Integer ShortCut = 0);
} // namespace pmrCtrls

// ------------------------------------------------------------------ browse grid

class TpmrBrowseGrid : public TprmCustomScrollControl {
public:
    TpmrBrowseGrid();
    ~TpmrBrowseGrid() override;
    std::string ClassName() const override { return "TpmrBrowseGrid"; }

    TpmrCustomReport* Report() const { return FReport; }
    // A different report is attached and the grid repaints; never freed here.
    void SetReport(TpmrCustomReport* Value);
    Integer CurRow() const { return FCurRow; }
    void SetCurRow(Integer Value) { SetCurCell(Value, FCurCol); }
    Integer CurCol() const { return FCurCol; }
    void SetCurCol(Integer Value) { SetCurCell(FCurRow, Value); }
    // The current result row and its cell at CurCol; nullptr when missing.
    TpmrRow* Row() const;
    TkvrCell* Cell() const;
    TpmrDesignRow* CurDesignRow() const;
    TpmrDesignCell* CurDesignCell() const;
    const std::string& MatchString() const { return FMatchString; }
    void SetMatchString(const std::string& Value);
    // The report's result rows; nullptr without a report.
    TpmrRows* DetailItems() const;
    Integer DetailCount() const;
    TpmgState State() const { return FState; }

    TOnCellChanged OnCellChanged;

    // The report's browser calls: a new row arrived, the report is complete.
    void NewRow(TpmrRow* Row);
    void ReportFinish();

    // The first result row with a cell holding the text's words; the cursor
    // moves to its first matching cell.
    bool FindFirst(const std::string& Text);
    bool FindNext(const std::string& Text) { return FindNextFrom(Text, FCurRow, FCurCol); }
    // The rest of Row after Col, then the following rows from their first cell.
    bool FindNextFrom(const std::string& Text, Integer Row, Integer Col);
    // The grid key table's event of the key, handled here; the key is
    // cleared when it was.
    bool ProcessKey(Word& Key, TShiftState Shift);

    void InvalidateRow();
    void InvalidateRows();
    void InvalidateCurrent();

    // ---- geometry (client coordinates)
    Integer RowHeight() const;
    TRect HeaderRect() const;
    TRect FooterRect() const;
    TRect RowsRect() const;
    // Result row Row's rectangle (it may lie outside the rows area).
    TRect RowRect(Integer Row) const;
    // The result row under Y; -1 when none.
    Integer YToRow(Integer Y) const;
    // The cell of result row Row under X; -1 when none.
    Integer XToCell(Integer Row, Integer X) const;
    TRect CellRect(Integer Row, Integer Col) const;
    // The cell whose column the point sizes (a trailing edge of that cell,
    // or the leading edge of the next one); -1 outside every sizing zone.
    Integer SizingCell(Integer Row, Integer X) const;
    // The guide lines while a column edge is dragged (fixed, moving); empty otherwise.
    std::vector<Integer> SizeGuides() const { return FSizeGuides; }

    // ---- what the menu runs
    void CopyCell();
    void CopyRow();
    void CopyAll();
    void DeleteRow();
    void GroupByCurrent();
    void SortCurrent(bool Descending);
    void SelectCurrent(bool Select);
    void SelectAll(bool Select);
    // Every row selected exactly when one of its cells holds the text's words.
    void SelectMatching(const std::string& Text);
    // Asks for the text first; an empty or cancelled answer changes nothing.
    void SelectText();
    void SelectFromCurrent();
    void SelectLike();
    void SelectInverse();
    // Frees the selected (Selected false: the unselected) rows.
    void DeleteSelected(bool Selected);
    // Hides or shows the design cell and has the report's browsers refresh.
    void ToggleHidden(TpmrDesignCell* DesignCell);
    // Adjusts column FClkCol of row FClkRow by Delta screen pixels.
    void SizeColumn(Integer Delta);

    // ---- toolkit events
    void Paint() override;
    void PaintOver() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    TRect VirtualRect() override;
    Integer GetVCompletedItems(Integer Height) override;
    using TprmCustomScrollControl::GetVCompletedItems;
    Integer GetVCount() override;

    // ---- virtual operations
    virtual void DrawRow(TCanvas& Canvas, TpmrRow* Row, const TRect& R, const TRect& Clip, TPaintInfo Info);
    virtual void DoInvalidate(Integer Row, Integer Col);
    virtual void DoInvalidate(Integer Row);
    using TprmCustomScrollControl::DoInvalidate;
    virtual void SetCurCell(Integer Row, Integer Col);

protected:
    virtual void DoCellChanged() {}
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    void ShowBuildMenu(TPoint MousePos) override;
    void SetUpdateState(bool Updating) override;
    void VMove(Integer Delta) override;

private:
    TpmrRows* HeaderItems() const;
    TpmrRows* FooterItems() const;
    TpmrRow* ResultRow(Integer Index) const;
    Integer CellCount(Integer Row) const;
    bool HandleKeyEvent(TKeyAction& Action);
    void CellChanged();
    void RowsChanged();
    void PaintBand(TCanvas& Canvas, TpmrRows* Rows, const TRect& Band, const TRect& Clip);
    void PaintResultRows(TCanvas& Canvas, const TRect& Clip);
    void BeginSizing(Integer Row, Integer Col);
    void EndCapture();
    void SetSizeGuide(Integer Index, Integer X);
    void SizeByKey(Integer Delta);
    void SelectRows(const std::function<bool(TpmrRow* Row)>& Selected);
    void FreeRow(TpmrRow* Row);
    std::string RowText(TpmrRow* Row) const;

    Integer FCurCol = 0;
    Integer FCurRow = 0;
    Integer FClkX = 0;
    Integer FClkY = 0;
    Integer FClkCol = -1;
    Integer FClkRow = -1;
    Integer FStartX = 0;
    Integer FOldX = 0;
    Integer FColX = 0;
    TpmgState FState = pgsNone;
    TpmrCustomReport* FReport = nullptr;
    std::string FMatchString;
    Integer FSaveTop = 0;
    Integer FSaveRow = 0;
    bool FCapturing = false;
    std::vector<Integer> FSizeGuides;
};

// ------------------------------------------------------------------ design grid

class TpmrDesignGrid : public TprmCustomControl, public IDropTarget {
public:
    TpmrDesignGrid();
    ~TpmrDesignGrid() override;
    std::string ClassName() const override { return "TpmrDesignGrid"; }

    TpmrSection* Section() const { return FSection; }
    // Another section becomes current: the control's text is its caption.
    void SetSection(TpmrSection* Value);
    // Leaves the grid without a current section (the designer hid it).
    void ClearSection();
    TpmrCustomReport* Report() const { return FReport; }
    // The report's sections are listed; the first one with rows becomes current.
    void SetReport(TpmrCustomReport* Value);
    const TpmrSectionList& Sections() const { return *FSections; }
    Integer CurRow() const { return FCurRow; }
    void SetCurRow(Integer Value) { SetCurCell(Value, FCurCol); }
    Integer CurCol() const { return FCurCol; }
    void SetCurCol(Integer Value) { SetCurCell(FCurRow, Value); }
    TpmrDesignRow* CurDesignRow() const;
    TpmrDesignCell* CurDesignCell() const;
    bool ShowRuler() const { return FShowRuler; }
    void SetShowRuler(bool Value);
    TpmgState State() const { return FState; }
    // The page in the report's units; an A4 page in thousandths of an inch without a report.
    Integer MarginLeft() const;
    Integer MarginRight() const;
    Integer PageWidth() const;
    Integer PageHeight() const;
    // 100 for thousandths of an inch, 10 for tenths of a millimetre.
    Integer UnitScale() const;

    TpmrOnEditCell OnEditCell;
    TpmrOnEditSection OnEditSection;
    TpmrOnCellChanged OnCellChanged;

    void EditCell(TpmrDesignCell* Cell);
    void EditSection(TpmrSection* Section);
    void InvalidateRuler();
    void InvalidateRow();
    void InvalidateRows();
    void InvalidateCell(TpmrDesignCell* Cell);
    void InvalidateCurrent();
    bool ProcessKey(Word& Key, TShiftState Shift);

    // ---- geometry (client coordinates)
    Integer Zoom() const;
    Integer RulerHeight() const;
    TRect RulerRect() const;
    TRect RowsRect() const;
    Integer RowHeight() const;
    Integer SectionHeight(const TpmrSection* Section) const;
    TRect SectionRect(const TpmrSection* Section) const;
    // The section whose band holds Y (top and bottom inclusive); nullptr.
    TpmrSection* SectionAt(Integer Y) const;
    // The design row under Y in the section there; nullptr.
    TpmrDesignRow* DesignRowAt(Integer Y) const;
    TRect DesignRowRect(const TpmrDesignRow* Row) const;
    TRect CellRect(const TpmrDesignRow* Row, Integer Col) const;
    Integer CellAt(const TpmrDesignRow* Row, Integer X) const;
    Integer SizingCell(const TpmrDesignRow* Row, Integer X) const;

    // ---- commands (the menu and the keys)
    void MakeEqual();
    void AlignCells();
    void AlignCellsAs(bool Up);
    void LineUp();
    void LineDown();
    // Asks first.
    void LineDelete();
    void DeleteCell();
    // Adjusts cell FClkCol of the current section's row FClkRow by Delta pixels.
    void SizeColumn(Integer Delta);

    // ---- dragging: only design cells (TpmrDragNode) are taken
    // The drag of the current design cell; nullptr without one.
    std::unique_ptr<TpmrDragNode> StartDrag();
    // The drag under way from this grid (nullptr when none).
    TpmrDragNode* Dragging() const { return FDrag.get(); }
    bool DragOver(const TpmrDragNode* Source, Integer X, Integer Y) const;
    // Drops the carried cell at the point; Copy (Ctrl held) copies a cell of a row.
    void DragDrop(TpmrDragNode& Source, Integer X, Integer Y, bool Copy);
    void DragDrop(TpmrDragNode& Source, Integer X, Integer Y) { DragDrop(Source, X, Y, TpmrDragNode::Copying()); }
    // A drag from another control (the layout palette) ends here: only design
    // cells are taken; the point is in the widget, frame included.
    bool DropAccepted(TDragObject& Source, Integer X, Integer Y) override;
    void DropObject(TDragObject& Source, Integer X, Integer Y, TShiftState Shift) override;

    // ---- toolkit events
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    bool IsUpdating() const override;

    // ---- virtual operations
    virtual void DrawRow(TCanvas& Canvas, TpmrDesignRow* Row, const TRect& R, const TRect& Clip, TPaintInfo Info);
    virtual void DrawRuler(TCanvas& Canvas, const TRect& R, const TRect& Clip);
    virtual void DoInvalidate(Integer Row, Integer Col);
    virtual void DoInvalidate(Integer Row);
    using TprmCustomControl::DoInvalidate;
    virtual void SetCurCell(Integer Row, Integer Col);

protected:
    virtual void DoEditCell(TpmrDesignCell* /*Cell*/) {}
    virtual void DoCellChanged(TpmrDesignCell* /*Cell*/) {}
    virtual void DoEditSection(TpmrSection* /*Section*/) {}
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    void ShowBuildMenu(TPoint MousePos) override;

private:
    // Every design row of every listed section, in order.
    std::vector<TpmrDesignRow*> AllRows() const;
    void CellChanged();
    void PaintSection(TCanvas& Canvas, TpmrSection* Section, const TRect& Band, const TRect& Clip);
    void MoveRow(bool Up);
    void EndCapture();
    struct TDropPlace {
        TkvrDesignCell* Over;
        bool Before;
    };
    TpmrDesignRow* DropTarget(Integer Y, TpmrSection* Fallback);
    TDropPlace DropPlace(const TpmrDesignRow* Row, Integer X) const;
    static void PlaceBeside(TkvrDesignCell* Cell, const TDropPlace& Place);
    void FreeRowIfEmpty(TpmrDesignRow* Row);

    TpmrSection* FSection = nullptr;
    Integer FCurCol = 0;
    Integer FCurRow = 0;
    Integer FClkX = 0;
    Integer FClkY = 0;
    Integer FClkCol = -1;
    Integer FClkRow = -1;
    Integer FStartX = 0;
    Integer FOldX = 0;
    Integer FColX = 0;
    Integer FOldY = 0;
    Integer FXPos = 0;
    TpmgState FState = pgsNone;
    bool FShowRuler = true;
    TpmrCustomReport* FReport = nullptr;
    std::unique_ptr<TpmrSectionList> FSections;
    std::unique_ptr<TpmrDragNode> FDrag;
    bool FCapturing = false;
    // Takes the tab key before the window's focus moves on it.
    std::unique_ptr<QObject> FTabFilter;
};

// ------------------------------------------------------------------ property combo boxes

class TprmPenStyleComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmPenStyleComboBox"; }
    // The selected item's pen style; ppsDefault without a selection.
    TpmrPenStyle PenStyle() const;
    // Selects the item of that style; a style without an item keeps the selection.
    void SetPenStyle(TpmrPenStyle Value);

protected:
    void DoCreateRuntimeItems() override;
};

class TprmTextAlignmentComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TprmTextAlignmentComboBox"; }
    // The flags of the selected item; {txtDefault} without a selection.
    TTextFlags TextFlags() const;
    // Selects the item of exactly that set; any other set selects item 0.
    void SetTextFlags(TTextFlags Value);

protected:
    void DoCreateRuntimeItems() override;
};

class TprmFontSizesComboBox : public TprmComboBox {
public:
    // Typed text is accepted (free editing).
    TprmFontSizesComboBox();
    std::string ClassName() const override { return "TprmFontSizesComboBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

class TpmrDesignCellsComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TpmrDesignCellsComboBox"; }
    TpmrCustomReport* Report() const { return FReport; }
    // A different report is stored and, when not none, the items are made
    // again: one per design cell (caption its display text, name its GUID,
    // data the cell).
    void SetReport(TpmrCustomReport* Value);

protected:
    void DoCreateRuntimeItems() override;

private:
    TpmrCustomReport* FReport = nullptr;
};

class TpmrPrintersComboBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TpmrPrintersComboBox"; }

protected:
    // An empty item, then the report printer's queues in its order.
    void DoCreateRuntimeItems() override;
};

class TpmrApplyReportBtn : public TprmImageButton {
public:
    std::string ClassName() const override { return "TpmrApplyReportBtn"; }
    // The button's own click, then the report form it sits on (when it sits
    // on one) browses its report.
    void Click() override;
};
