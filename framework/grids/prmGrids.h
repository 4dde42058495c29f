#pragma once

// The framework's grid: its rows and cells as report nodes, the row store, the
// columns and the grid control's cursor, active row, selection, clipboard and
// export.
//
// Data. Every row is a TprmRow (a report row node) and every cell a
// TprmGridCell (a report value node) hanging in its row. TprmColumns is at
// once the grid's column collection and its row store: a sparse index from
// row position to row object, rows and cells made on demand when something is
// written. A position that was never written holds no row; reads of it give
// the empty value (nullptr, "", 0, false, clNone).
//
// Two row pointers. The cursor (CurRow, CurCol) is where the user is: events,
// selection, editing. The active row (ActiveRow) is the row the columns' typed
// accessors (AsString, AsCurrency ...) read and write. Code fills a grid by
// moving the active row inside BeginUpdate / EndUpdate:
//
//   grid->BeginUpdate();
//   for (...) { code->SetAsString(...); amount->SetAsCurrency(...); grid->ActivateNextRow(); }
//   grid->EndUpdate();   // not Modified afterwards
//
// The store works without a grid (TprmColumns made with nullptr), which is how
// the row operations are tested without a widget.
//
// The control lays its areas out from the leading side (the right one right
// to left): header and footer rows, the indicator strip, the rows between.
// It paints each piece and then takes it out of the clip; keys go through one
// table (prmGrids::KeyStateToKeyEvent, prmGridsKeys.h) into key actions; the
// columns open their editors over the cursor cell and hand them back to the
// grid's deferred release when they close. Main thread only.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/engines/prmVQL.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmClasses.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/params/kvrLists.h"
#include "framework/params/pmpClasses.h"

#include "framework/grids/prmGridsKeys.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkCustomEdit.h"
#include "platform/toolkit/tkTimerClock.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

class TprmCustomGrid;
class TprmCustomColumn;
class TprmColumns;
class TprmRow;
class TprmRows;
class TDON_Value;
class TprmCalcColItems;
class TprmFormula;

// The tag of the lazy-loading "load more" row. Record ids are positive, so it
// never names a record: the tag look-ups (FindTagRow, DeleteTag, CurTag) pass
// it by as they pass 0.
inline constexpr Int64 prmLoadMoreTag = static_cast<Int64>(0x8000000000000002ULL);

// ============================================================================
// Draw information
// ============================================================================

enum TGridArea : int { garNone, garNormal, garHeader, garFooter, garIndicator, garFringe };

enum TCellDrawState : int {
    csdDown,
    csdSelected,
    csdHover,
    csdCurrent,
    csdFixed,
    csdRightToLeft,
    csdTopCell,
    csdBottomCell,
    csdFirstCell,
    csdLastCell,
    csdOpened
};
using TCellDrawStates = TSet<TCellDrawState, 16>;

namespace prmGrids {
// BeginUpdate now, EndUpdate when the scope ends (also by an exception).
template <typename T> class TUpdateScope {
public:
    explicit TUpdateScope(T& Target) : FTarget(Target) { FTarget.BeginUpdate(); }
    ~TUpdateScope() { FTarget.EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    T& FTarget;
};

// Adds (removes) the state only when Condition holds.
void IncludeState(TCellDrawStates& States, bool Condition, TCellDrawState State);
void ExcludeState(TCellDrawStates& States, bool Condition, TCellDrawState State);
} // namespace prmGrids

// What every cell, header, footer and indicator painter receives.
struct TGridCellDrawInfo {
    Integer Row = 0;
    Integer Column = 0; // the column's collection index
    TRect Rect{};
    TGridArea Area = garNone;
    TColor Color = clNone;
    float ScaleFactor = 0;
    TCellDrawStates States;

    // V itself without a scale factor; else V x round(ScaleFactor x 100) / 100,
    // rounded.
    Integer ScaleValue(Integer V) const;
};

namespace prmGrids {
// Rectangle helpers of the grid's geometry (empty: no width or no height).
bool IsEmptyRect(const TRect& R);
TRect IntersectRects(const TRect& A, const TRect& B);
bool RectsMeet(const TRect& A, const TRect& B);
bool PtInRect(const TRect& R, Integer X, Integer Y);
TRect InflatedRect(const TRect& R, Integer DX, Integer DY);
} // namespace prmGrids

// Where a point of the grid lies (Rect is never filled by the hit-test).
struct TGridCellInfo {
    Integer X = 0;
    Integer Y = 0;
    Integer Row = -1;
    Integer Col = -1; // a visible position
    TRect Rect{};
    TGridArea Area = garNone;
};

// ============================================================================
// Cells and rows
// ============================================================================

// A grid cell: a value node in its row. The base stores no value (its text is
// empty); typed descendants keep one and override the accessors.
class TprmGridCell : public TkvrValueNode {
public:
    explicit TprmGridCell(TprmRow* ARow);
    std::string ClassName() const override { return "TprmGridCell"; }

    TprmGridCell* Next() const;
    TprmGridCell* Prior() const;
    TprmCustomGrid* Grid() const;
    TprmCustomColumn* CellCol() const { return FCellCol; }
    void SetCellCol(TprmCustomColumn* Value) { FCellCol = Value; }
    TprmRow* CellRow() const;
    // The column's collection index, -1 without column.
    Integer Col() const;
    // The column's visible position, -1 without column.
    Integer ColIndex() const;
    // The row's position, -1 without row.
    Integer Row() const;
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    void Hit() { FHit = true; }
    void HitReset() { FHit = false; }
    bool IsHit() const { return FHit; }

    // The other getters read the text: Boolean, numbers and amounts by the
    // runtime's conversions (false, 0 for text that is none), date-times by
    // the framework's date reader (0 for no date).
    bool GetAsBoolean() const override;
    Currency GetAsCurrency() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsDouble() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override { return {}; }
    Variant GetAsVariant() const override;
    Integer GetAsData() const override { return 0; }
    // Booleans as words, date-times as the runtime's text, numbers as text:
    // the absolute value in an absolute column.
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override;
    // A text other than the present one (compared exactly) is a change.
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    void SetAsData(Integer) override {}
    // The value and the data id in 64 bits, for keys past the 32-bit range:
    // integer and data cells keep them whole (their 32-bit getters raise for
    // such a key rather than give another one). In the other cells the value
    // goes through the 32-bit accessors when it fits, else as text, and a data
    // id past 32 bits raises.
    virtual Int64 GetAsInt64() const { return GetAsInteger(); }
    virtual void SetAsInt64(Int64 Value);
    virtual Int64 GetAsData64() const { return GetAsData(); }
    virtual void SetAsData64(Int64 Value);

    virtual bool UseRightToLeftAlignment() const;
    // One "*" per UTF-16 unit in a password column, else the text.
    virtual std::string DisplayText() const;
    virtual std::string InnerText() const { return DisplayText(); }
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual bool IsEmpty() const { return GetAsString().empty(); }

    // "code – name": the trimmed parts around the first en dash outside
    // double quotes; without one the code is empty and the name the text.
    std::string GetCodePart() const;
    std::string GetNamePart() const;
    std::string FormatText() const;
    bool IsAbsolute() const;
    void Clear();
    void Invalidate();
    // The source's text and data (then DoCopyCell); empty text and 0 without one.
    void CopyCell(const TprmGridCell* Source);
    // A JSON string of the text; the caller owns it.
    std::unique_ptr<TDON_Value> CreateJsonValue() const;

protected:
    void Created() override;
    // Typed cells set their first value here.
    virtual void InitNode() {}
    virtual void DoValueChanged();
    virtual void DoClear() { SetAsString({}); }
    virtual void DoCopyCell(const TprmGridCell* /*Source*/) {}

private:
    void SetNumberText(std::string Text, bool Negative);

    TprmCustomColumn* FCellCol = nullptr;
    TColor FFontColor = clNone;
    bool FHit = false;
};

// Makes a cell of a column's class in a row (the row owns it).
using TprmGridCellClass = std::function<TprmGridCell*(TprmRow* Row)>;

namespace prmGrids {
template <std::derived_from<TprmGridCell> T> TprmGridCellClass CellClassOf() {
    return [](TprmRow* Row) -> TprmGridCell* { return kvrLists::NewIn<T>(Row); };
}
} // namespace prmGrids

// A grid row: its cells are its children. Data is never owned.
class TprmRow : public TkvrRowNode {
public:
    explicit TprmRow(TprmRows* ARows);
    ~TprmRow() override;
    std::string ClassName() const override { return "TprmRow"; }

    Int64 RowIndex() const { return FRowIndex; }
    Integer Number() const { return FNumber; }
    void SetNumber(Integer Value) { FNumber = Value; }
    Int64 Tag() const { return FTag; }
    void SetTag(Int64 Value) { FTag = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }
    TObject* Data() const { return FData; }
    void SetData(TObject* Value) { FData = Value; }
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value) { FFontColor = Value; }
    bool Locked() const { return FLocked; }
    void SetLocked(bool Value) { FLocked = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }

    TprmGridCell* First() const;
    TprmGridCell* Last() const;
    TprmRow* Next() const;
    TprmRow* Prior() const;
    TprmRows* Rows() const;

    // The first cell of that column's collection index; nullptr when none.
    TprmGridCell* Find(Integer ColumnIndex) const;
    // The cell of the column itself; nullptr when none.
    TprmGridCell* FindOf(const TprmCustomColumn* Column) const;
    TprmGridCell* GetCellByIndex(Integer I) const;
    // Every cell is empty (also without cells).
    bool IsEmpty() const;
    TManagedParams* ParamsPtr() { return &FParams; }
    // The named value, added empty when missing.
    PDataString GetParams(std::string_view Name) { return FParams.Force(Name); }

private:
    friend class TprmColumns;
    Int64 FRowIndex = 0;
    Integer FNumber = 0;
    Int64 FTag = 0;
    TColor FColor = clNone;
    TObject* FData = nullptr;
    TColor FFontColor = clNone;
    bool FLocked = false;
    std::string FName;
    bool FFreeData = false;
    TManagedParams FParams;
};

// Every row object of one grid, in creation order.
class TprmRows : public TkvrRowNodes {
public:
    using TkvrRowNodes::TkvrRowNodes;
    std::string ClassName() const override { return "TprmRows"; }
    TprmRow* Add();
    TprmRow* First() const;
    TprmRow* Last() const;
};

// ============================================================================
// Column classes
// ============================================================================

// A column class as designers and streams know it.
struct TprmColumnClass {
    std::string Name;
    std::type_index Type;
    std::function<std::unique_ptr<TprmCustomColumn>()> Make;
};

namespace prmGrids {
template <std::derived_from<TprmCustomColumn> T> TprmColumnClass ColumnClassOf() {
    return {T().ClassName(), std::type_index(typeid(T)), [] { return std::make_unique<T>(); }};
}
// The registered classes, in registration order.
const std::vector<TprmColumnClass>& prmColumnClasses();
// Adds each class not yet listed (same type), makes it creatable by name
// (TClassRegistry<TprmCustomColumn>) and hands it to the designer's hook.
void RegisterColumnGrid(const std::vector<TprmColumnClass>& Classes);
// The form designer installs it; without it SafeRegisterNoIcon does nothing.
using TRegisterNoIconHook = std::function<void(const std::vector<TprmColumnClass>& Classes)>;
void SetRegisterNoIconHook(TRegisterNoIconHook Hook);
void SafeRegisterNoIcon(const std::vector<TprmColumnClass>& Classes);
// The first class of that name, ASCII case ignored; nullptr when none.
const TprmColumnClass* FindColumnGridClass(std::string_view Name);
} // namespace prmGrids

// ============================================================================
// The column collection and row store
// ============================================================================

class TprmColumns : public TWrapItems {
public:
    // Make it with rtl::New (Created makes the rows through DoCreateRows).
    explicit TprmColumns(TprmCustomGrid* AGrid);
    ~TprmColumns() override;
    std::string ClassName() const override { return "TprmColumns"; }

    TprmCustomGrid* Grid() const { return FGrid; }
    TprmRows* GridRows() const { return FGridRows.get(); }
    Integer RowCount() const { return FRowCount; }
    // The index's length (a capacity, not a count).
    Integer IndexLength() const { return static_cast<Integer>(FRowsIndex.size()); }
    TprmCustomColumn* Column(Integer Index) const;
    // A new column of class T owned by the collection.
    template <std::derived_from<TprmCustomColumn> T> T* Add();

    // --- rows and cells by position
    // nullptr in design mode, outside the index or where no row was made.
    TprmRow* GetRows(Integer Row) const;
    TprmGridCell* GetCells(Integer Row, Integer Col) const;
    // Made when missing (Row >= 0).
    TprmRow* GetForceRows(Integer Row);
    // nullptr in design mode or for a negative row; else made when missing.
    TprmGridCell* GetForceCells(Integer Row, Integer Col);
    // The same, in a pass over the columns of Row from the first in order
    // (Fresh kept between the calls of one pass): a row that had no cells
    // when the pass began has none to look for.
    TprmGridCell* GetForceCellsInPass(Integer Row, Integer Col, bool& Fresh);
    bool GetIsEmpty(Integer Row) const;
    bool GetIsLocked(Integer Row) const;
    TObject* GetRowsData(Integer Row) const;
    Int64 GetRowsTag(Integer Row) const;
    Integer GetRowsNumber(Integer Row) const;
    TColor GetRowsFontColor(Integer Row) const;

    // --- the grid's active row (writes to a missing row are ignored)
    TprmRow* ActiveGridRow() const;
    std::string ActiveName() const;
    void SetActiveName(const std::string& Value);
    Int64 ActiveTag() const;
    void SetActiveTag(Int64 Value);
    bool ActiveLocked() const;
    void SetActiveLocked(bool Value);
    TColor ActiveColor() const;
    void SetActiveColor(TColor Value);
    TColor ActiveFontColor() const;
    void SetActiveFontColor(TColor Value);
    Integer ActiveNumber() const;
    void SetActiveNumber(Integer Value);
    TObject* ActiveData() const;
    void SetActiveData(TObject* Value);
    bool ActiveIsEmpty() const;

    // --- the grid's cursor row
    TprmRow* CurrGridRow() const;
    TprmGridCell* CurrCell() const;
    Int64 CurrTag() const;
    std::string CurrName() const;
    TObject* CurrData() const;
    Integer CurrNumber() const;

    // First in creation order; 0 (and the load-more tag) give nullptr.
    TprmRow* FindTagRow(Int64 Tag) const;
    TprmRow* FindNumberRow(Integer Number) const;
    // By display text, ASCII case ignored.
    TprmCustomColumn* FindByDisplayText(std::string_view Name) const;

    // --- row operations
    void InsertRow(Integer Row);
    void DeleteRow(Integer Row);
    // Both inside 0 .. RowCount - 1; other positions move nothing.
    void MoveRow(Integer Row, Integer NewIndex);
    void SwapRows(Integer Row1, Integer Row2);
    void DeleteCell(Integer Row, Integer Col);
    void DeleteTag(Int64 Tag);
    virtual void Reset();
    // Frees the cells of a column that leaves the grid.
    void DropColumnCells(const TprmCustomColumn* Column);

    bool IsUpdating() const override;
    void Notify(TWrapItem* Item, TWrapItemNotification Action) override;
    void BeginUpdate() override { ++FUpdateCount; }
    void EndUpdate() override;

protected:
    void Created() override;
    virtual std::unique_ptr<TprmRows> DoCreateRows();
    void DoClear() override { Reset(); }

private:
    bool Designing() const;
    Integer ActivePosition() const;
    Integer CursorPosition() const;
    void Repaint();

    TprmCustomGrid* FGrid;
    std::vector<TprmRow*> FRowsIndex;
    std::unique_ptr<TprmRows> FGridRows;
    Integer FRowCount = 0;
    Integer FUpdateCount = 0;
};

// ============================================================================
// Columns
// ============================================================================

enum TprmColumnKind : int { cokText, cokDate, cokTime, cokNumber, cokBoolean, cokData, cokCustom };

using TOnGetCellText = std::function<void(TObject* Sender, Integer Row, Integer Col, std::string& Text)>;
using TOnTextFlags = std::function<void(TObject* Sender, TTextFlags& Flags)>;

// A grid column: its cell class, its header text and width, and typed access
// to its cell in the grid's active row. Every accessor of the active cell does
// nothing, or gives the empty value, when there is none.
class TprmCustomColumn : public TWrapItem {
public:
    TprmCustomColumn();
    ~TprmCustomColumn() override;
    std::string ClassName() const override { return "TprmCustomColumn"; }

    // A new column of class T appended to the grid's columns, which own it.
    template <std::derived_from<TprmCustomColumn> T>
    static T* AutoCreate(TprmCustomGrid* Grid, const std::string& Name, const std::string& Title, Integer Width,
                         const std::string& FormatText);

    TprmColumns* Columns() const;
    TprmCustomGrid* Grid() const;
    bool FullWidth() const;
    // The collection's cell factory; nullptr means the column makes no cells.
    const TprmGridCellClass& CellClass() const { return FCellClass; }
    TprmGridCell* CreateCell(TprmRow* Row);

    // --- cells by row
    TprmGridCell* GetCells(Integer Row) const;
    TprmGridCell* GetForceCells(Integer Row) const;
    // The cell's text; for a missing cell "" through DoGetText.
    std::string GetText(Integer Row);
    std::string GetCellDisplayText(Integer Row);
    Integer GetData(Integer Row) const;
    TprmGridCell* CurrentCell() const;
    std::string CurrDisplayText();
    Integer CurrentData() const;
    // A cell read as T (false, "" or 0 for a missing one).
    template <typename T> T ReadRowValue(Integer Row) const;

    // --- the active cell
    TprmGridCell* ActiveCell() const { return FActiveCell; }
    void SetActiveCell(TprmGridCell* Value) { FActiveCell = Value; }
    bool AsBoolean() const;
    void SetAsBoolean(bool Value);
    Currency AsCurrency() const;
    void SetAsCurrency(Currency Value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value);
    double AsDouble() const;
    void SetAsDouble(double Value);
    Integer AsInteger() const;
    void SetAsInteger(Integer Value);
    std::string AsString() const;
    void SetAsString(const std::string& Value);
    Variant AsVariant() const;
    void SetAsVariant(const Variant& Value);
    Variant Value() const { return AsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    Integer AsData() const;
    void SetAsData(Integer Value);
    // The 64-bit forms (keys past the 32-bit range).
    Int64 AsInt64() const;
    void SetAsInt64(Int64 Value);
    Int64 AsData64() const;
    void SetAsData64(Int64 Value);
    // The positive side of a signed amount; the other side reads 0.
    Currency AsDebit() const;
    void SetAsDebit(Currency Value);
    Currency AsCredit() const;
    void SetAsCredit(Currency Value);
    std::string InnerText() const;
    std::string ActiveDisplayText() const;
    void SetDataInfo(Integer Data, const std::string& Text);
    void SetDataInfo(Integer Data, const std::string& Code, const std::string& Name);
    void Clear() { SetDataInfo(0, std::string()); }
    TColor ActiveFontColor() const;
    void SetActiveFontColor(TColor Value);
    void ActiveHit();
    void ActiveHitReset();
    bool ActiveIsHit() const;
    bool ActiveCellIsEmpty() const { return DoGetActiveCellIsEmpty(); }
    TprmRow* ActiveRow() const;
    bool ActiveRowLocked() const;
    void Toggle() { SetAsBoolean(!AsBoolean()); }
    std::unique_ptr<TDON_Value> CreateCellJsonValue() const;

    // --- appearance and state
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value);
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value);
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    const std::string& FormatText() const { return FFormatText; }
    void SetFormatText(const std::string& Value);
    TColor CellColor() const { return FCellColor; }
    void SetCellColor(TColor Value);
    bool FooterInfo() const { return FFooterInfo; }
    void SetFooterInfo(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Hidden() const { return FHidden; }
    void SetHidden(bool Value);
    // Its own flag or the grid's read-only answer.
    bool ReadOnly() const;
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The column's own flag, without the grid's answer.
    bool ReadOnlyFlag() const { return FReadOnly; }
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
    bool IsPassword() const { return FIsPassword; }
    void SetIsPassword(bool Value) { FIsPassword = Value; }
    bool IsAbsolute() const { return FIsAbsolute; }
    void SetIsAbsolute(bool Value) { FIsAbsolute = Value; }
    Integer VisibleIndex() const { return FVisibleIndex; }
    void SetVisibleIndex(Integer Value) { FVisibleIndex = Value; }
    bool OverrideReadOnly() const { return DoGetOverrideReadOnly(); }
    // Caption when set, else Title, through DoUpdateDisplayText.
    std::string DisplayText() const;
    // Width; with FullWidth the visible columns share the rows area.
    Integer DisplayWidth() const;
    virtual bool UseRightToLeftAlignment() const;
    // How the column's painters lay its texts out: DoGetTextFlags, then OnTextFlags.
    TTextFlags TextFlags();
    TOnTextFlags OnTextFlags;
    void Invalidate();
    void InvalidateGrid();
    void RowChanged(Integer OldRow, Integer NewRow) { DoRowChanged(OldRow, NewRow); }
    virtual void DoCellChanged(TprmGridCell* Cell);
    bool OpenEdit(TprmEditAction Action, Integer Parameter);
    virtual bool CloseEdit(bool /*Accept*/) { return true; }
    virtual bool Editing() const { return false; }
    void BuildMenu() { DoBuildMenu(); }
    // Paints the cell (garNormal), the header or the footer into Info.Rect
    // on Info.Color: the text in the column's text flags and the font colour
    // the grid set.
    virtual void Paint(TCanvas& Canvas, TGridCellDrawInfo& Info);
    // The painters Paint calls by area. A data cell (Cell nullptr where the
    // row has none) turns white on green where it holds the grid's find text;
    // the header shows DisplayText centred, the footer the total in the money
    // format centred. PaintFooterTotal paints the total on a reddish back,
    // FooterInfo or not.
    virtual void PaintCell(TCanvas& Canvas, TGridCellDrawInfo& Info, TprmGridCell* Cell);
    virtual void PaintHeader(TCanvas& Canvas, TGridCellDrawInfo& Info);
    virtual void PaintFooter(TCanvas& Canvas, TGridCellDrawInfo& Info);
    virtual void PaintFooterTotal(TCanvas& Canvas, TGridCellDrawInfo& Info);
    // The active cell's rectangle in the grid's client coordinates.
    TRect ActiveCellRect() const;
    virtual bool IsHeaderMenu() const { return false; }
    // The header's 18 pixels at the left edge (the right one right to left).
    TRect HeaderMenuRect(const TRect& HeaderRect) const;
    std::string ChainGuid() const { return DoGetChainGuid(); }
    Currency Total() const { return GetTotal(); }
    virtual TprmColumnKind Kind() const { return cokCustom; }
    // Widens the column to its longest text (at least 60 pixels).
    void AutoFit();

protected:
    // The cell factory (a typed column sets its cell class).
    void SetCellClass(TprmGridCellClass Value) { FCellClass = std::move(Value); }
    virtual TprmGridCell* DoCreateCell(TprmRow* Row);
    virtual bool DoOpenEdit(TprmEditAction /*Action*/, Integer /*Parameter*/) { return false; }
    virtual Currency GetTotal() const { return Currency(); }
    virtual bool DoGetActiveCellIsEmpty() const;
    virtual void DoRowChanged(Integer /*OldRow*/, Integer /*NewRow*/) {}
    // Right aligned and read right to left in a right-to-left grid, else left;
    // one line, middle, clipped.
    virtual TTextFlags DoGetTextFlags();
    virtual std::string DoGetChainGuid() const { return {}; }
    virtual void DoBuildMenu() {}
    virtual bool DoGetOverrideReadOnly() const { return false; }
    virtual void DoUpdateDisplayText(std::string& /*Text*/) const {}
    virtual void DoGetText(Integer /*Row*/, std::string& /*Text*/) {}

private:
    template <typename T> void SetAndRepaint(T& Field, const T& Value);
    void SetAndHitVisible(bool& Field, bool Value);

    Integer FWidth = 80;
    std::string FTitle;
    TprmGridCell* FActiveCell = nullptr;
    bool FReadOnly = false;
    std::string FHint;
    TColor FCellColor = clNone;
    std::string FCaption;
    bool FVisible = true;
    Integer FVisibleIndex = 0;
    bool FFooterInfo = false;
    bool FHidden = false;
    bool FAutoDropDown = false;
    std::string FFormatText;
    bool FIsPassword = false;
    bool FIsAbsolute = false;
    TprmGridCellClass FCellClass;
    // The columns that list it, kept by their notices, so that Columns (and
    // Grid, asked at every cell's change) need not cast its list.
    friend class TprmColumns;
    TprmColumns* FColumns = nullptr;
};

// The class form designers and streams use; its table publishes IsAbsolute,
// AutoDropDown, FooterInfo, Visible, CellColor, ReadOnly, Width, Title, Hint
// and Name, which the descendants' tables inherit.
class TprmColumn : public TprmCustomColumn {
public:
    std::string ClassName() const override { return "TprmColumn"; }
    static const TPropTable Table;
};

// A plain text cell.
class TprmStringCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    std::string ClassName() const override { return "TprmStringCell"; }

    bool GetAsBoolean() const override;
    Currency GetAsCurrency() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsDouble() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override { return FValue; }
    Variant GetAsVariant() const override { return Variant(FValue); }
    // "-1" / "0".
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override;
    // "yyyy-mm-dd": the time of day is dropped.
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override;
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    bool IsEmpty() const override { return FValue.empty(); }

private:
    std::string FValue;
};

// A header-style cell (painted like the header).
class TprmHeaderCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    std::string ClassName() const override { return "TprmHeaderCell"; }
};

// A list of columns that owns none of them (the grid's visible columns).
class TprmColumnsList : public TprmObjectList<TprmCustomColumn> {
public:
    TprmColumnsList() : TprmObjectList<TprmCustomColumn>(false) {}
    std::string ClassName() const override { return "TprmColumnsList"; }
    Integer Count() const { return static_cast<Integer>(TprmObjectList<TprmCustomColumn>::Count()); }
    TprmCustomColumn* Column(Integer Index) const { return Items(Index); }
    Integer SumWidth() const;
    // 0 when empty.
    Integer MaxWidth() const;
    // 2147483647 when empty.
    Integer MinWidth() const;
};

// A column edited through a control placed over its active cell. Every open
// makes a fresh editor; every close hands it to the grid's deferred release
// (SetEditToFree), so that an editor closed from its own key handler lives
// until that handler has returned.
class TprmControlColumn : public TprmColumn {
public:
    ~TprmControlColumn() override;
    std::string ClassName() const override { return "TprmControlColumn"; }

    TWinControl* EditControl() const { return FEditControl.get(); }
    // The open editor, else a new one parented to the grid (nullptr when the
    // column makes none).
    TWinControl* CreateEdit();
    // Keeps the editor's value when Accept is set (else repaints the active
    // cell), then releases the editor, also when the acceptance raised.
    bool CloseEdit(bool Accept) override;
    bool Editing() const override;

protected:
    bool DoOpenEdit(TprmEditAction Action, Integer Parameter) override;
    virtual std::unique_ptr<TWinControl> DoCreateEdit() { return nullptr; }
    virtual bool OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit);
    virtual void ShowEdit();
    virtual bool DoOpenControlEdit(TprmEditAction Action, Integer Parameter);
    virtual void DoAcceptEdit() {}
    virtual void DoFreeEdit();
    // The grid request of an in-place move (the columns that are inplacers
    // share it).
    void RequestInplaceMove(TInplaceMove Move);

private:
    std::unique_ptr<TWinControl> FEditControl;
};

// The light in-place editor of a text column: no border; Enter, Escape, Up
// and Down without a shift key go to its inplacer, and so does the loss of
// the focus.
class TinpEdit : public TCustomEdit {
public:
    TinpEdit();
    std::string ClassName() const override { return "TinpEdit"; }
    IInplacer* Inplacer = nullptr;

    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    void DoExit() override;

protected:
    // The text sits on the reading side: right aligned right to left.
    void BiDiModeChanged() override;
};

// A plain text column edited through a TinpEdit.
class TprmStdColumn : public TprmControlColumn, public IInplacer {
public:
    TprmStdColumn();
    std::string ClassName() const override { return "TprmStdColumn"; }
    static const TPropTable Table;
    void InplaceMove(TInplaceMove Move) override { RequestInplaceMove(Move); }

protected:
    std::unique_ptr<TWinControl> DoCreateEdit() override;
    void DoAcceptEdit() override;
};

// A column without cells: its text is computed per row.
class TprmDrawColumn : public TprmColumn {
public:
    std::string ClassName() const override { return "TprmDrawColumn"; }
    static const TPropTable Table;
    TOnGetCellText OnGetCellText;

    // Its text is computed per row: no find text shows in it.
    void PaintCell(TCanvas& Canvas, TGridCellDrawInfo& Info, TprmGridCell* Cell) override;

protected:
    void DoGetText(Integer Row, std::string& Text) override;
    virtual void DoGetRowText(Integer /*Row*/, std::string& /*Text*/) {}
};

// The time since a date-time column's value: hours (not wrapped at 24) and
// minutes, "-" before a period in the future.
class TprmPeriodColumn : public TprmDrawColumn {
public:
    std::string ClassName() const override { return "TprmPeriodColumn"; }
    static const TPropTable Table;
    TprmCustomColumn* DateTimeColumn() const { return FDateTimeColumn; }
    void SetDateTimeColumn(TprmCustomColumn* Value) { FDateTimeColumn = Value; }

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;

private:
    TprmCustomColumn* FDateTimeColumn = nullptr;
};

// ============================================================================
// Selection and cell items
// ============================================================================

struct TprmGridCoordinate {
    Integer Row = -1;
    Integer Col = -1; // a visible position
    bool operator==(const TprmGridCoordinate&) const = default;
};

struct TprmGridRange {
    TprmGridCoordinate Start;
    TprmGridCoordinate Stop;
    // Start the smaller row and column, Stop the larger.
    void SetRange(Integer Row1, Integer Row2, Integer Col1, Integer Col2);
};

enum TprmGridSelectKind : int { gskCells, gskRows };

class TprmGridSelected : public TkvInterfacedPersistent {
public:
    explicit TprmGridSelected(TprmCustomGrid* AGrid) : FGrid(AGrid) {}
    std::string ClassName() const override { return "TprmGridSelected"; }

    TprmGridSelectKind Kind() const { return FKind; }
    void SetKind(TprmGridSelectKind Value) { FKind = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Value);

    // Rows: the row between the two rows; cells: also the column between the two.
    bool IsSelected(Integer Row, Integer Col) const;
    // More than one cell.
    bool IsSelecting() const;
    void Reset();

    TprmGridCoordinate Start;
    TprmGridCoordinate Stop;

private:
    TprmGridSelectKind FKind = gskCells;
    TprmCustomGrid* FGrid;
    TColor FColor = clHighlight;
    TColor FTextColor = clHighlightText;
};

// One copied cell in the grid's clipboard object text.
class TGridCellItem : public TVQLItem {
public:
    TGridCellItem() = default;
    std::string ClassName() const override { return "TGridCellItem"; }
    static const TPropTable Table;

    Integer Row() const { return FRow; }
    void SetRow(Integer Value) { FRow = Value; }
    const std::string& ColName() const { return FColName; }
    void SetColName(const std::string& Value) { FColName = Value; }
    const std::string& ColTitle() const { return FColTitle; }
    void SetColTitle(const std::string& Value) { FColTitle = Value; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& Value) { FText = Value; }
    Integer Data() const { return FData; }
    void SetData(Integer Value) { FData = Value; }

private:
    std::string FColName;
    Integer FRow = 0;
    std::string FText;
    Integer FData = 0;
    std::string FColTitle;
};

// Copied cells as object text. Reading makes a TGridCellItem of every child,
// whatever class the text names.
class TGridCellItems : public TVQLItems {
public:
    explicit TGridCellItems(TprmCustomGrid* AGrid) : FGrid(AGrid) {}
    std::string ClassName() const override { return "TGridCellItems"; }

    TprmCustomGrid* Grid() const { return FGrid; }
    TGridCellItem* Item(Integer Index) const { return static_cast<TGridCellItem*>(GetItem(Index)); }
    // One item per non-empty cell of the range, rows then visible columns.
    void LoadRange(const TprmGridRange& Range);
    void LoadCurrent();
    TGridCellItem* CreateCell(Integer Row, const std::string& Text, Integer Data, const std::string& ColName,
                              const std::string& ColTitle);
    // Some item names a column of the grid.
    bool GridValid() const;
    // The column an item goes to: by name, else by title (display text); nullptr when none.
    TprmCustomColumn* FindColumn(const TGridCellItem& Item) const;
    // Pasting inserts rows at the cursor (one item goes into the cursor cell).
    void InsertToGrid(std::vector<Integer>& PastedRows);
    // Appends the items after the last used row (one item into the cursor row).
    void WriteToGrid(std::vector<Integer>* PastedRows);

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    TprmCustomGrid* FGrid;
};

namespace prmGrids {
// The grid designer that ShowProperty opens (installed by its unit when the
// library loads); true when it changed the grid.
using TDesignGridHandler = std::function<bool(TprmCustomGrid* Grid)>;
void SetDesignGridHandler(TDesignGridHandler Handler);
} // namespace prmGrids

namespace prmGrids {
// The clipboard formats the grids and other screens share, registered once
// at start-up: "VQ_VQL_GRID", "CSV", "TSV", "text/html", "text/json".
osDesktop::TClipFormat CF_VQL_GRID();
osDesktop::TClipFormat CF_CSV();
osDesktop::TClipFormat CF_TSV();
osDesktop::TClipFormat CF_texthtml();
osDesktop::TClipFormat CF_textjson();
// A cell text as one field of a separated line: quoted (quotes doubled) when
// it holds the separator, a quote or a line break, or starts or ends with a
// blank, so that the line reads back whole.
std::string SeparatedField(std::string_view Text, char Separator);
} // namespace prmGrids

// ============================================================================
// The grid control
// ============================================================================

enum TpmgState : int { pgsNone, pgsDown, pgsDrag, pgsResizeCol, pgsResizeRow, pgsDragSelect, pgsDragMove };
enum TGridLines : int { glNone, glVertical, glHorizontal, glBoth };

class TprmCustomGrid : public TprmCustomScrollControl {
public:
    using TGridNotify = std::function<void(TprmCustomGrid* Sender)>;
    using TRowsNotify = std::function<void(TprmCustomGrid* Sender, Integer OldRow, Integer NewRow)>;
    using TCurrentChange = std::function<void(TprmCustomGrid* Sender, Integer OldRow, Integer NewRow, Integer OldCol,
                                              Integer NewCol, bool& Accept)>;
    using TCellNotify = std::function<void(TprmCustomGrid* Sender, TprmCustomColumn* Column, TprmGridCell* Cell)>;
    using TRowNotify = std::function<void(TprmCustomGrid* Sender, Integer Row)>;
    using TRowColor = std::function<void(TprmCustomGrid* Sender, Integer Row, TColor& Color)>;
    using TMoveToCell = std::function<void(TprmCustomGrid* Sender, Integer Col, Integer Row, TprmGridCell* Cell)>;

    TprmCustomGrid();
    ~TprmCustomGrid() override;
    std::string ClassName() const override { return "TprmCustomGrid"; }

    // --- properties
    Integer Rows() const { return FRows; }
    void SetRows(Integer Value);
    TprmColumns* Columns() const { return FColumns.get(); }
    Integer RowCount() const { return FColumns ? FColumns->RowCount() : 0; }
    Integer RowHeight() const { return FRowHeight; }
    void SetRowHeight(Integer Value);
    bool ShowHeader() const { return FShowHeader; }
    void SetShowHeader(bool Value);
    bool ShowFooter() const { return FShowFooter; }
    void SetShowFooter(bool Value);
    bool ShowIndicator() const { return FShowIndicator; }
    void SetShowIndicator(bool Value);
    Integer IndicatorWidth() const { return FIndicatorWidth; }
    void SetIndicatorWidth(Integer Value);
    TColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    TColor EvenColor() const { return FEvenColor; }
    void SetEvenColor(TColor Value);
    TColor OddColor() const { return FOddColor; }
    void SetOddColor(TColor Value);
    bool FullWidth() const { return FFullWidth; }
    void SetFullWidth(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value);
    bool Solid() const { return FSolid; }
    void SetSolid(bool Value) { FSolid = Value; }
    bool HideSelect() const { return FHideSelect; }
    void SetHideSelect(bool Value) { FHideSelect = Value; }
    TGridLines GridLines() const { return FGridLines; }
    void SetGridLines(TGridLines Value);
    bool CanForceDeleteRow() const { return FCanForceDeleteRow; }
    void SetCanForceDeleteRow(bool Value) { FCanForceDeleteRow = Value; }
    bool AllowMoveRows() const { return FAllowMoveRows; }
    void SetAllowMoveRows(bool Value) { FAllowMoveRows = Value; }
    bool AllowProperties() const { return FAllowProperties; }
    void SetAllowProperties(bool Value) { FAllowProperties = Value; }
    bool AllowResize() const { return FAllowResize; }
    void SetAllowResize(bool Value) { FAllowResize = Value; }
    bool AlwaysSelect() const { return FAlwaysSelect; }
    void SetAlwaysSelect(bool Value);
    bool MoveVertical() const { return FMoveVertical; }
    void SetMoveVertical(bool Value) { FMoveVertical = Value; }
    bool WantReturn() const { return FWantReturn; }
    void SetWantReturn(bool Value) { FWantReturn = Value; }
    Integer ReturnColumns() const { return FReturnColumns; }
    void SetReturnColumns(Integer Value) { FReturnColumns = Value; }
    bool DrawFullRows() const { return FDrawFullRows; }
    void SetDrawFullRows(bool Value);
    Integer HoverRow() const { return FHoverRow; }
    void SetHoverRow(Integer Value);
    TColor IndicatorFontColor() const { return FIndicatorFontColor; }
    void SetIndicatorFontColor(TColor Value);
    char AccessKey() const { return FAccessKey; }
    void SetAccessKey(char Value) { FAccessKey = Value; }
    bool LazyLoading() const { return FLazyLoading; }
    // Setting a column makes the grid lazy-loading, solid, read-only, row
    // select and able to force row deletions; clearing it undoes only the
    // lazy loading.
    TprmCustomColumn* LazyLoadingCol() const { return FLazyLoadingCol; }
    void SetLazyLoadingCol(TprmCustomColumn* Value);
    // The row height follows the font: its height plus 2 points.
    bool AutoRowHeight() const { return FAutoRowHeight; }
    void SetAutoRowHeight(bool Value);
    TprmGridSelected* Selected() const { return FSelected.get(); }
    TpmgState State() const { return FState; }

    // --- columns
    TprmCustomColumn* GetColumn(Integer Index) const;
    TprmColumnsList& GetVisibleColumns();
    Integer VisibleCount() { return GetVisibleColumns().Count(); }
    // Drops the visible-column list (rebuilt on the next use) and repaints.
    void HitVisibleColumns();
    TprmCustomColumn* CurColumn();
    Integer CurColIndex();
    TprmGridCell* CurCell();
    void SetColsReadOnly(const std::vector<TprmCustomColumn*>& Columns, bool Value);
    void SetColsHidden(const std::vector<TprmCustomColumn*>& Columns);
    void SetColsAbsolute(const std::vector<TprmCustomColumn*>& Columns);

    // --- cursor
    Integer CurRow() const { return FCurRow; }
    void SetCurRow(Integer Value);
    Integer CurCol() const { return FCurCol; }
    void SetCurCol(Integer Value);
    // The one operation that moves the cursor.
    virtual void SetCurCell(Integer Row, Integer Col, bool Select, bool Extend);
    Int64 CurTag() const;
    void SetCurTag(Int64 Value);
    void ResetCurrentPos();
    TprmRow* CurrGridRow() const { return FColumns->CurrGridRow(); }

    // --- active row
    Integer ActiveRow() const { return FActiveRow; }
    void SetActiveRow(Integer Row);
    void ActivateCurrentRow() { SetActiveRow(FCurRow); }
    void ActivateNextRow() { SetActiveRow(FActiveRow + 1); }
    virtual bool ActivateRow(Integer Row);
    virtual bool ActivateRowNumber(Integer Number);
    virtual bool ActiveRowIsEmpty() const { return FColumns->ActiveIsEmpty(); }
    TprmRow* ActiveGridRow() const { return FColumns->ActiveGridRow(); }

    // --- rows
    void InsertRow(Integer Row);
    bool CanDeleteRow(Integer Row);
    bool DeleteRow(Integer Row);
    bool DeleteCurrentRow() { return DeleteRow(FCurRow); }
    void DeleteCell(Integer Row, Integer Col) { FColumns->DeleteCell(Row, Col); }
    void RemoveEmptyLines();
    void Clear();
    void Reset() { FColumns->Reset(); }
    void RowsSwap(Integer Row1, Integer Row2);
    virtual bool IsReadOnly() const { return FReadOnly; }

    // --- changes
    void CellChanged(TprmCustomColumn* Column, TprmGridCell* Cell);

    // --- lazy loading (pages of LazyPageSize rows, a marker row after a full page)
    static constexpr Int64 LazyPageSize = 120;
    static constexpr TColor LazyMarkerColor = 16748574; // RGB(30, 144, 255)
    static constexpr const char* LazyMarkerText = "Load More >>>";
    // Loads the next page after the rows there (all rows first when Clear is
    // set); answers what the page loader answered. The time is logged as
    // "Loading <class name less its first letter>", also when the loader raises.
    Int64 LazyLoad(bool Clear);
    // The page loader: writes up to Count rows from position FirstRow on,
    // leaves the active row on the last one and answers how many it wrote.
    // The base writes nothing and answers -1.
    virtual Int64 LazyLoad(Int64 /*FirstRow*/, Int64 /*Count*/) { return -1; }

    // --- content for callers
    // The non-zero tags of the used rows, in position order; with a select
    // column only the rows whose cell there reads true.
    std::vector<Int64> EnumTags();
    std::vector<Int64> EnumTags(TprmCustomColumn* SelectColumn);
    // One bag per used row holding the data of the listed columns (every
    // column for none) by component name; empty bags are left out. With a
    // select column only the selected rows, and never the select column.
    TManagedParamsArray EnumData(const std::vector<TprmCustomColumn*>& Columns);
    TManagedParamsArray EnumData(const std::vector<TprmCustomColumn*>& Columns, TprmCustomColumn* SelectColumn);
    // The used rows that are not empty.
    Integer EditRowsCount() const;

    // --- calculated columns
    TprmCalcColItems* CalcItems() const { return FCalcItems.get(); }
    // A new formula with one variable (worth 0) per column that is neither
    // calculated nor Hidden, named by the column and captioned by its Title;
    // then DoFormulaCreated.
    std::unique_ptr<TprmFormula> CreateFormula();
    // The grid's own formula, made on first use and dropped with the
    // visible-column list.
    TprmFormula* GridFormula();
    // The formula text's value in the row; 0 for an empty text, a row past
    // RowCount, or a formula that cannot be read or evaluated.
    Currency ComputeFormula(const std::string& FormulaText, Integer Row);
    // Frees every calculated column and makes one per item, in item order.
    void RecreateCalcComumns();

    // --- colours
    virtual TColor GetRowColor(Integer Row);
    TColor GetRowColor() { return GetRowColor(FCurRow); }
    virtual TColor GetRowFontColor(Integer Row) const;
    TColor GetRowFontColor() const { return GetRowFontColor(FCurRow); }
    virtual TColor GetCellColor(Integer Row, Integer Col);
    TColor GetCellColor() { return GetCellColor(FCurRow, FCurCol); }

    // --- invalidation (nothing while updating)
    using TprmCustomScrollControl::DoInvalidate;
    virtual void DoInvalidate(Integer Position, TGridArea Area);
    virtual void DoInvalidate(Integer Row, Integer Col);
    void DoInvalidate(const TprmGridCell* Cell);
    void InvalidateCurrent(Integer Row, Integer Col);
    void InvalidateCurrent() { InvalidateCurrent(FCurRow, FCurCol); }
    void InvalidateColumn(Integer Col);
    void InvalidateDrawColumns();

    // --- geometry (client coordinates; an area that is not shown is empty)
    // The header row at the top, the footer row at the bottom, the indicator
    // strip on the leading side (the right one right to left) over the full
    // height, the rows between; column positions run from the leading side.
    virtual TRect GridRect() { return VirtualRect(); }
    virtual TRect RowsRect();
    virtual TRect IndicatorRect();
    virtual TRect HeaderRect();
    virtual TRect FooterRect();
    virtual TRect CornerRect();
    // Where the indicator meets the footer: the row count.
    virtual TRect RowCountRect();
    // The full-width band of a row; empty above the top index or from Rows
    // on, clipped to the rows area.
    TRect GetRowRect(Integer Row);
    // The full-height band of a visible column; empty before the left index.
    TRect GetColRect(Integer Col);
    virtual TRect GetCellRect(Integer Row, Integer Col);
    TRect HeaderCell(Integer Col);
    TRect FooterCell(Integer Col);
    TRect IndicatorCell(Integer Row);
    // -1 outside the rows area's extent or beyond the last column.
    Integer XToCol(Integer X);
    Integer YToRow(Integer Y);
    TGridArea XYToGridArea(Integer X, Integer Y);
    TGridCellInfo XYToCellInfo(Integer X, Integer Y);
    Integer GetVCount() override { return FRows; }
    Integer GetHCount() override { return VisibleCount(); }
    Integer GetVCompletedItems(Integer Height) override;
    Integer GetVCompletedItems() override;
    Integer GetHCompletedItems() override;
    Integer GetLeftIndex() const override;
    // The whole rows that fit the rows area.
    Integer GetCompletedRows();
    // The left index at which Col is the last whole column.
    Integer GetCompletedCols(Integer Col);
    bool ColVisible(Integer Col);
    virtual void ShowRow(Integer Row);
    virtual void ShowCol(Integer Col);
    // The band a vertical scroll moves: below the header (or the top border
    // line), above the footer, with DrawFullRows above a partial last row.
    TRect VScrollBand();

    // --- painting: each piece painted is excluded from the clip before the
    // next, so that no pixel is painted twice
    virtual void Draw(TCanvas& Canvas, const TRect& GridArea, const TRect& PaintRect);
    virtual void DrawIndicator(TCanvas& Canvas, const TRect& Strip, const TRect& PaintRect);
    virtual void DrawRow(TCanvas& Canvas, Integer Row, const TRect& RowRect, const TRect& PaintRect, TGridArea Area);
    virtual void DrawFixed(TCanvas& Canvas, const TRect& R, const std::string& Text, TCellDrawStates States,
                           TGridArea Area);
    virtual void DrawCellBorder(TCanvas& Canvas, const TRect& R, TCellDrawStates States, TGridArea Area);
    virtual void DrawCell(TCanvas& Canvas, TGridCellDrawInfo& Info);
    virtual TprmGridCell* GetCell(const TGridCellDrawInfo& Info);
    bool IsCurrentSelected(Integer Row, Integer Col);
    // The grid's Color mixed with its contrast colour at 90.
    TColor SelectionBaseColor();
    // Toggles the column-resize guide at X (drawn over the rows as an
    // overlay): drawing the same guide twice removes it.
    void DrawColSizeLine(Integer X);
    const std::vector<Integer>& SizeGuides() const { return FSizeGuides; }
    // Whether the grid counts as focused for painting and editing.
    virtual bool GridFocused() const { return Focused(); }

    // --- keys
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;
    // Translates and performs; true when the key was swallowed (Key is 0).
    bool ProcessKey(Word& Key, TShiftState Shift);
    virtual bool ProcessKeyEvent(TKeyAction& Action);
    // The grid asks for Enter: WantReturn, an editable cursor cell or an open editor.
    bool WantsReturn();
    void DoEnter() override;
    void DoExit() override;

    // --- mouse
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // The column whose resize grip is at the point, else -1.
    Integer InColWidth(Integer X, Integer Y);
    // Applies a resize by Delta pixels toward the right of the screen.
    void CalcNewWidth(Integer Delta);
    void ProcessScrollTimer();
    bool Capturing() const { return FCapturing; }
    Integer ResizingCol() const { return FClkCol; }
    TprmGridCell* OverCell() const { return FOverCell; }
    void SetOverCell(TprmGridCell* Cell);
    // The clock of the auto-scroll timer (the Qt event loop unless set; not owned).
    ITimerClock& Clock();
    void SetClock(ITimerClock* Value) { FClock = Value; }
    static constexpr Integer ScrollTimerId = 1001;
    static constexpr Integer ScrollTimerInterval = 100;

    // --- editing
    bool CheckCanEdit();
    virtual bool CanEdit(Integer /*Row*/, Integer /*Col*/) { return true; }
    bool OpenEdit(TprmEditAction Action, Integer Parameter);
    virtual bool Editing();
    // Closes the in-place editor (keeping its value when Accept is set),
    // takes the focus back unless Move is gmNoFocus, then moves; nothing
    // without an open editor.
    virtual bool CloseEdit(bool Accept, TGridMove Move);
    void EditCreated(TprmCustomColumn* Column, TWinControl* Editor);
    // Parks a closed editor hidden, freeing the one parked before.
    void SetEditToFree(std::unique_ptr<TWinControl> Editor);
    TWinControl* EditToFree() const { return FEditToFree.get(); }

    // --- cursor moves
    void MoveNext();
    void MovePrior();
    void MoveDown();
    void MoveUp();
    bool RowsMovable() const { return FAllowMoveRows; }
    void DoRowUp();
    void DoRowDown();
    void DoRowFirst();
    void DoRowLast();
    void HiComplete();
    void LoComplete();
    void RequestAdd(Integer Delta);
    // The value of the row above into the cursor cell, then on down (or next with Shift).
    void CopyCellDown();
    // The grid designer when AllowProperties is set; the visible columns are
    // rebuilt when it changed the grid.
    virtual void ShowProperty();
    // Fills the shared menu holder: the "Edit" submenu of row, copy, paste
    // and find commands, the properties entry, then the current column's entries.
    virtual void BuildGridMenu();

    using TClickArea = std::function<void(TprmCustomGrid* Sender, Integer Row, Integer Col, TGridArea Area,
                                          TprmRow* RowObject, TprmCustomColumn* Column)>;
    using TRowObjectNotify = std::function<void(TprmCustomGrid* Sender, Integer Row, TprmRow* RowObject)>;
    using TColumnNotify = std::function<void(TprmCustomGrid* Sender, TprmCustomColumn* Column)>;
    TClickArea OnClickArea;
    TRowObjectNotify OnClickRowIndicator;
    TCellNotify OnOverChanged;
    TColumnNotify OnOpenEdit;

    // --- selection, clipboard, find and export
    void SelectRowsCols(Integer AnchorRow, Integer TargetRow, Integer AnchorCol, Integer TargetCol);
    virtual bool IsSelected(Integer Row, Integer Col) const;
    void CopyToClipbord(bool Selected, bool TextOnly);
    void PasteFromClipbord();
    // Rows on CR LF, the separator between columns; fields quoted as
    // prmGrids::SeparatedField says.
    std::string ExportAsTSV(const TprmGridRange& Range, char Separator = '\t');
    std::string ExportAsCSV(const TprmGridRange& Range) { return ExportAsTSV(Range, ';'); }
    // Every column (hidden ones too): titles, then each used row; ";" after
    // every field, CR after every line, UTF-16LE without a byte-order mark.
    void ExportCSV(const std::string& FileName);
    const std::string& FindText() const { return FFindText; }
    void SetFindText(const std::string& Value);
    virtual void DoFindText();
    virtual void DoFindFirst();
    virtual void DoFindNext();

    // --- events
    TGridNotify OnModified;
    TRowsNotify OnRowChanged;
    TRowsNotify OnColChanged;
    TCurrentChange OnCurrentChange;
    TCellNotify OnCellChanged;
    TRowNotify OnDeleteRow;
    TRowColor OnGetRowColor;
    TRowsNotify OnRowsSwap;
    TMoveToCell OnMoveToCell;

    // RowHeight and IndicatorWidth scale with the control.
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;
    Integer DoGetCaptionHeight() override;

protected:
    void Created() override;
    void SetUpdateState(bool Updating) override;
    void DoCalcFontHeight(Integer& Height) override;

    // --- hooks, empty in the base
    virtual void CreateColumns() {}
    virtual void DoAcceptCurChange(Integer /*OldRow*/, Integer /*NewRow*/, Integer /*OldCol*/, Integer /*NewCol*/,
                                   bool& /*Accept*/) {}
    virtual void DoRowChanged(Integer /*OldRow*/, Integer /*NewRow*/) {}
    virtual void DoColChanged(Integer /*OldCol*/, Integer /*NewCol*/) {}
    virtual void DoMovedToCell(Integer /*Col*/, Integer /*Row*/, TprmGridCell* /*Cell*/) {}
    virtual void DoCanDeleteRow(Integer /*Row*/, bool& /*Allowed*/) {}
    virtual void DoForceDeleteRow(Integer /*Row*/, bool& Allowed) { Allowed = FCanForceDeleteRow; }
    virtual void DoModified() {}
    virtual void DoCellChanged(TprmCustomColumn* /*Column*/, TprmGridCell* /*Cell*/) {}
    virtual void DoActiveRowChanged() {}
    virtual void DoRowDeleted(Integer /*Row*/) {}
    virtual void DoPasteRows(const std::vector<Integer>& /*Rows*/) {}
    virtual void DoRowsSwap(Integer /*Row1*/, Integer /*Row2*/) {}
    virtual void DoResetCurrentPos(Integer& /*Row*/, Integer& /*Col*/) {}
    // Calculated columns recompute their totals and repaint the row (-1:
    // all rows); nothing while updating or before the visible columns exist.
    virtual void DoUpdateCalcColumns(Integer Row);
    // Descendants add variables of their own to a new formula.
    virtual void DoFormulaCreated(TprmFormula& /*Formula*/) {}

    // --- painting and input hooks
    void Paint() override;
    void PaintOver() override;
    void DoBuildMenu(TPoint& MousePos, bool& Handled) override;
    void ShowBuildMenu(TPoint MousePos) override;
    void VMove(Integer Delta) override;
    void HMove(Integer Delta) override;
    // The border pen: 15426341 for true, 14800331 for false (the grid asks with false).
    virtual TColor DoGetCellBorderColor(bool Flag) { return Flag ? 15426341 : 14800331; }
    // Every background fill of the grid's own painting passes here.
    virtual void FillArea(TCanvas& Canvas, const TRect& R, TColor Color);
    void FillMargins(TCanvas& Canvas, const TRect& Band, const TRect& Inner, TColor Color);
    virtual void DoClickArea(Integer Row, Integer Col, TGridArea Area, TPoint Point);
    virtual void DoNormalClick(Integer /*Row*/, TprmRow* /*RowObject*/, Integer /*Col*/, TprmCustomColumn* /*Column*/,
                               TPoint /*Point*/) {}
    virtual void DoHeaderClick(Integer /*Col*/, TprmCustomColumn* /*Column*/, TPoint /*Point*/) {}
    virtual void DoFooterClick(Integer /*Col*/, TprmCustomColumn* /*Column*/, TPoint /*Point*/) {}
    virtual void DoIndicatorClick(Integer /*Row*/, TprmRow* /*RowObject*/, TPoint /*Point*/) {}
    virtual void DoFringeClick(Integer /*Col*/, TprmCustomColumn* /*Column*/, TPoint /*Point*/) {}
    virtual void DoOverCellChanged() {}
    virtual void DoBeforeEdit(TprmEditAction /*Action*/, Integer /*Parameter*/) {}
    virtual void DoCloseEdit(TprmCustomColumn* /*Column*/, bool /*Accept*/, TGridMove /*Move*/) {}
    virtual void DoEditCreated(TprmCustomColumn* /*Column*/, TWinControl* /*Editor*/) {}
    virtual void DoHiComplete() {}
    virtual void DoLoComplete() {}
    virtual void DoRequestAdd(Integer /*Delta*/) {}

private:
    friend class TprmColumns;
    bool AcceptCurChange(Integer OldRow, Integer NewRow, Integer OldCol, Integer NewCol);
    void RowChanged(Integer OldRow, Integer NewRow);
    void ColChanged(Integer OldCol, Integer NewCol);
    void MovedToCell(Integer Col, Integer Row);
    // Whether a cell of the row holds Text (case-sensitive) from the visible
    // column From on; its visible position, or -1.
    Integer FindInRow(Integer Row, Integer From);
    TprmGridRange CopyRange(bool Selected);
    void PasteText(const std::string& Text, std::vector<Integer>& PastedRows);
    template <typename T> void SetAndRepaint(T& Field, const T& Value);

    Integer FRows = 1000;
    std::unique_ptr<TprmColumns> FColumns;
    Integer FRowHeight = 24;
    bool FShowHeader = true;
    bool FShowFooter = true;
    bool FShowIndicator = true;
    Integer FIndicatorWidth = 40;
    TColor FFixedColor = 16381425;
    TColor FEvenColor = 16777215;
    TColor FOddColor = 16579320;
    Integer FCurRow = 0;
    Integer FCurCol = 0;
    bool FWantReturn = false;
    TpmgState FState = pgsNone;
    bool FFullWidth = true;
    std::unique_ptr<TprmGridSelected> FSelected;
    bool FRowSelect = false;
    Integer FActiveRow = 0;
    bool FReadOnly = false;
    bool FModified = false;
    bool FSolid = false;
    bool FDrawFullRows = false;
    bool FAllowResize = true;
    bool FHideSelect = false;
    bool FLockChanged = false;
    TGridLines FGridLines = glBoth;
    Integer FReturnColumns = 0;
    std::unique_ptr<TprmColumnsList> FVisibleColumns;
    bool FAllowProperties = true;
    bool FAllowMoveRows = false;
    char FAccessKey = '+';
    bool FMoveVertical = false;
    bool FAlwaysSelect = true;
    bool FCanForceDeleteRow = false;
    TColor FIndicatorFontColor = clNone;
    std::string FFindText;
    Integer FHoverRow = -1;
    bool FLazyLoading = false;
    TprmCustomColumn* FLazyLoadingCol = nullptr;
    std::unique_ptr<TprmCalcColItems> FCalcItems;
    std::unique_ptr<TprmFormula> FGridFormula;
    std::string FGridFormulaText; // what the grid formula holds, loaded once
    bool FAutoRowHeight = false;
    // The marker row reached by the cursor becomes the next page.
    void LoadNextPage(Integer Row);
    TManagedParams RowData(Integer Row, const std::vector<TprmCustomColumn*>& Columns, TprmCustomColumn* Skipped);

    // Input state: where the press landed, the column being resized, its
    // dragged and fixed edges, the last tracked point.
    void BeginCapture(Integer X, Integer Y);
    void EndCapture(bool Apply = true);
    void HeaderClick(Integer Col, TprmCustomColumn* Column, TPoint Point);
    void MoveCursorBy(Integer Rows, Integer Cols, const TKeyAction& Action);
    TGridCellInfo FClkInfo;
    Integer FClkCol = -1;
    Integer FStartX = 0;
    Integer FColX = 0;
    Integer FOldX = 0;
    Integer FOldY = 0;
    bool FScrollTimer = false;
    bool FCapturing = false;
    std::vector<Integer> FSizeGuides;
    TprmGridCell* FOverCell = nullptr;
    ITimerClock* FClock = nullptr;
    std::unique_ptr<TQtTimerClock> FQtClock;
    std::unique_ptr<TWinControl> FEditToFree;
    void InstallKeyFilter();
    std::unique_ptr<QObject> FKeyFilter;
    Qt::KeyboardModifiers FKeyModifiers;
};

// The grid with the settings form design publishes; no behaviour of its own.
class TprmBasicGrid : public TprmCustomGrid {
public:
    std::string ClassName() const override { return "TprmBasicGrid"; }
};

// A grid whose cells an event paints (the painting code calls it for every
// cell when it is assigned).
class TprmDrawGrid : public TprmBasicGrid {
public:
    using TDrawCell = std::function<void(TCanvas& Canvas, TGridCellDrawInfo& Info)>;
    std::string ClassName() const override { return "TprmDrawGrid"; }
    TDrawCell OnDrawCell;
    // The handler, when assigned, paints in place of the column.
    void DrawCell(TCanvas& Canvas, TGridCellDrawInfo& Info) override;
};

// ============================================================================
// Templates
// ============================================================================

template <std::derived_from<TprmCustomColumn> T> T* TprmColumns::Add() {
    SetItemClass([] { return std::make_unique<T>(); });
    TWrapItem* item = New();
    SetItemClass([] { return std::make_unique<TprmColumn>(); });
    return static_cast<T*>(item);
}

template <std::derived_from<TprmCustomColumn> T>
T* TprmCustomColumn::AutoCreate(TprmCustomGrid* Grid, const std::string& Name, const std::string& Title, Integer Width,
                                const std::string& FormatText) {
    T* column = Grid->Columns()->template Add<T>();
    column->SetTitle(Title);
    column->SetWidth(Width);
    column->SetName(Name);
    column->SetFormatText(FormatText);
    return column;
}

template <typename T> T TprmCustomColumn::ReadRowValue(Integer Row) const {
    const TprmGridCell* cell = GetCells(Row);
    if (cell == nullptr) return T{};
    if constexpr (std::is_same_v<T, bool>)
        return cell->GetAsBoolean();
    else if constexpr (std::is_same_v<T, Currency>)
        return cell->GetAsCurrency();
    else if constexpr (std::is_same_v<T, Int64>)
        return cell->GetAsInt64();
    else if constexpr (std::is_integral_v<T>)
        return static_cast<T>(cell->GetAsInteger());
    else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(cell->GetAsDouble());
    else if constexpr (std::is_same_v<T, Variant>)
        return cell->GetAsVariant();
    else
        return cell->GetAsString();
}

#include "framework/grids/prmGridsCalc.h"
