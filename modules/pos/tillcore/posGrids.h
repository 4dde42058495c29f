/*
 * Declares the grid classes, their columns and their two kinds of row storage. A grid owns its
 * column list, the list owns the columns, and both refer back through plain pointers that own
 * nothing. Concrete grids supply the row storage through DoCreateItems and the cell contents
 * through GetCellInfo; the painting in TposCustomGrid is shared. They call CreateItems and then
 * InitColumns in their own constructors.
 */
#pragma once

// The touch grid: the touch list's rows cut into columns whose widths are
// shares of the row, a header row of titles, and cells painted by their
// column (text or a check mark). TposGrid keeps rows and cells as objects;
// TposVirtualGrid keeps no data and asks its events or a TposGridHandler for
// the row count, the current row and each cell as it paints.

#include "modules/pos/tillcore/posLists.h"
#include "platform/rtl/rtlVariant.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TposCustomGrid;
class TposCustomColumns;
class TposVirtualGrid;

// Carries one cell's content from GetCellInfo to the column that paints it; TposCell also uses it
// as storage. A Color of clDefault stands for the row's colour.
struct TposCellInfo {
    Variant Value;
    TColor Color = clDefault;
    bool StrikeThrough = false;
    Integer Data = 0;
    void* AnObject = nullptr;
};

// Holds the settings of one column and paints its title and cells. Of the setters only SetVisible
// asks the grid to repaint; the others just store, so their effect shows at the next paint.
class TposCustomColumn {
public:
    // Appended to AColumns (which owns it); Index is that position.
    explicit TposCustomColumn(TposCustomColumns* AColumns);
    // Virtual because the list deletes its columns through pointers to this base class.
    virtual ~TposCustomColumn() = default;
    // A copy would claim the same list and position without being in that list.
    TposCustomColumn(const TposCustomColumn&) = delete;
    TposCustomColumn& operator=(const TposCustomColumn&) = delete;

    TposCustomColumns* Columns() const { return FColumns; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    double Width() const { return FWidth; }
    // A weight against the other visible columns, not pixels: widths 10 and 30 give 25 and 75 per
    // cent.
    void SetWidth(double Value) { FWidth = Value; }
    Integer ID() const { return FID; }
    void SetID(Integer Value) { FID = Value; }
    TRightToLeftMode RightToLeftMode() const { return FRightToLeftMode; }
    void SetRightToLeftMode(TRightToLeftMode Value) { FRightToLeftMode = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value) { FName = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value) { FAlignment = Value; }
    // The position in the full list, hidden columns included; TposGrid uses it to pick the cell of
    // a row, so cells must be added in column order.
    Integer Index() const { return FIndex; }

    virtual void PaintHeader(TCanvas& Canvas, const TRect& Rect, TColor Color, bool LastCell);
    virtual void PaintCell(TCanvas& Canvas, const TposCellInfo& ACell, Integer Row, const TRect& Rect, TColor vColor,
                           bool LastCell);
    // Combines the grid's direction with this column's own mode. It affects the cell's content,
    // not the order of the columns.
    virtual bool UseRightToLeft() const;

protected:
    // The separator on the side facing the next column, and the bottom line.
    void PaintGridLines(TCanvas& Canvas, const TRect& Rect, bool LastCell) const;

private:
    // May be null; otherwise it points to the owning list, which therefore outlives the column.
    TposCustomColumns* FColumns;
    std::string FTitle;
    double FWidth = 10.0;
    Integer FID = 0;
    TRightToLeftMode FRightToLeftMode = rtlDefault;
    bool FVisible = true;
    std::string FName;
    TAlignment FAlignment = taLeftJustify;
    Integer FIndex = 0;
};

class TposTextColumn : public TposCustomColumn {
public:
    using TposCustomColumn::TposCustomColumn;
    void PaintCell(TCanvas& Canvas, const TposCellInfo& ACell, Integer Row, const TRect& Rect, TColor vColor,
                   bool LastCell) override;
};

// A check mark where the value reads as true: a non-zero number or "True".
class TposCheckedColumn : public TposCustomColumn {
public:
    using TposCustomColumn::TposCustomColumn;
    void PaintCell(TCanvas& Canvas, const TposCellInfo& ACell, Integer Row, const TRect& Rect, TColor vColor,
                   bool LastCell) override;
    // Static, so a value can be tested by the same rule without a column.
    static bool IsChecked(const Variant& Value);
};

// Owns the columns in display order and gives access to them by position, ID or name.
class TposCustomColumns {
public:
    explicit TposCustomColumns(TposCustomGrid* AGrid) : FGrid(AGrid) {}
    virtual ~TposCustomColumns() = default;
    TposCustomColumns(const TposCustomColumns&) = delete;
    TposCustomColumns& operator=(const TposCustomColumns&) = delete;

    TposCustomGrid* Grid() const { return FGrid; }
    Integer Count() const { return Integer(FItems.size()); }
    // An Index outside the list throws std::out_of_range; a negative one becomes a huge size_t and
    // throws as well.
    TposCustomColumn* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    // Destroys the columns, so pointers obtained from Add, ByID or Items must not be used
    // afterwards. The next column starts again at index 0, and no repaint is requested.
    void Clear() { FItems.clear(); }
    // Appends the column (taking it) and answers its position.
    Integer Append(TposCustomColumn* Column);

    TposTextColumn* Add(Integer vID, const std::string& vName, const std::string& vTitle,
                        TAlignment vAlignment = taLeftJustify, TRightToLeftMode vRightToLeftMode = rtlDefault,
                        double AWidth = 10.0, bool AVisible = true);
    // "Column not found: <id>" unless vSafe (nullptr then).
    TposCustomColumn* ByID(Integer vID, bool vSafe = false) const;
    // Ignores letter case and follows the same vSafe rule as ByID.
    TposCustomColumn* ByName(const std::string& vName, bool vSafe = false) const;
    // Visible exactly the columns whose ID is in vArr.
    void MakeVisible(const std::vector<Integer>& vArr);

private:
    TposCustomGrid* FGrid;
    std::vector<std::unique_ptr<TposCustomColumn>> FItems;
};

class TposColumns : public TposCustomColumns {
public:
    using TposCustomColumns::TposCustomColumns;
};

// One entry of the paint snapshot. Index is the place in the full list, not among the visible
// columns, and Column is borrowed from that list.
struct TposVisibleColumn {
    Integer Index = 0;
    double Width = 0;
    TposCustomColumn* Column = nullptr;
};

// A snapshot made afresh for each row or header, so changes of width or visibility need no update
// here. It must not be kept across a Clear of the columns.
class TposVisibleColumns {
public:
    std::vector<TposVisibleColumn> Items;
    double SumWidth() const;
    Integer Count() const { return Integer(Items.size()); }
};

// Adds columns and a header to the touch list; the rows and their contents are left to
// descendants.
class TposCustomGrid : public TposCustomList {
public:
    TposCustomGrid();
    ~TposCustomGrid() override;
    std::string ClassName() const override { return "TposCustomGrid"; }

    TposCustomColumns& Columns() const { return *FColumns; }
    Integer CurrentColumn() const { return FCurrentColumn; }
    void SetCurrentColumn(Integer Value) { FCurrentColumn = Value; }
    Integer StartColumn() const { return FStartColumn; }
    void SetStartColumn(Integer Value) { FStartColumn = Value; }
    Integer CellMargin() const { return FCellMargin; }
    void SetCellMargin(Integer Value);
    bool DualColor() const { return FDualColor; }
    void SetDualColor(bool Value) { FDualColor = Value; }

    // Inside an update bracket: every column Visible := not Visible, then the
    // columns of those IDs Visible := Visible.
    void UpdateVisible(const std::vector<Integer>& vColumns, bool Visible);
    // The Data value that GetCellInfo reports for the current row, or 0 when there is none.
    Integer CurrentData();
    // The visible columns and their shares of the row in per cent.
    virtual std::unique_ptr<TposVisibleColumns> CreateVisibleColumns();
    // Implementations change only what they know: when painting, Info arrives with the row's
    // colour and an empty value, and fields left alone keep those defaults.
    virtual void GetCellInfo(TposCustomColumn* /*Column*/, Integer /*Row*/, TposCellInfo& /*Info*/) {}
    // Cuts the row into its cells and paints them.
    void PaintRow(TCanvas& Canvas, Integer Row, const TRect& Rect, TColor Color);
    void PaintHeader(TCanvas& Canvas, const TRect& Rect, TColor Color);

protected:
    // Descendants create their columns here; call InitColumns from the
    // concrete grid's constructor.
    virtual void DoInitColumns() {}
    virtual std::unique_ptr<TposCustomColumns> CreateColumns();
    // Does nothing while Designing() is true. When called from a base constructor it cannot reach
    // a descendant's DoInitColumns, so a class deriving from TposGrid or TposVirtualGrid must call
    // it again in its own constructor.
    void InitColumns();
    void PaintInner(TCanvas& Canvas, const TRect& R, TColor Color) override;

private:
    // Filled by the constructor, so Columns() can dereference it without a test.
    std::unique_ptr<TposCustomColumns> FColumns;
    Integer FCurrentColumn = 0;
    Integer FStartColumn = 0;
    Integer FCellMargin = 1;
    bool FDualColor = true;
};

// ---------------------------------------------------------------- owned rows

class TposGridRowCells;

// One stored cell. Its setters only store the new value or colour; they do not request a repaint.
class TposCell {
public:
    TposGridRowCells* Parent() const { return FParent; }
    const Variant& Value() const { return Info.Value; }
    void SetValue(const Variant& V) { Info.Value = V; }
    TColor Color() const { return Info.Color; }
    void SetColor(TColor C) { Info.Color = C; }
    TposCellInfo Info;

private:
    friend class TposGridRowCells;
    // Set by TposGridRowCells when it takes the cell, and null until then.
    TposGridRowCells* FParent = nullptr;
};

class TposGridRow;

// The cells of one row, matched to columns by position.
class TposGridRowCells {
public:
    explicit TposGridRowCells(TposGridRow* ARow) : FRow(ARow) {}
    TposGridRow* Row() const { return FRow; }
    Integer Count() const { return Integer(FItems.size()); }
    TposCell* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
    TposCell* Add(std::unique_ptr<TposCell> ACell);
    TposCell* Add() { return Add(std::make_unique<TposCell>()); }
    TposCell* Add(const Variant& AValue);

private:
    TposGridRow* FRow;
    // Each cell is allocated separately, so pointers returned by Add stay valid while the list
    // grows.
    std::vector<std::unique_ptr<TposCell>> FItems;
};

class TposGridRows;

class TposGridRow : public TposCustomListItem {
public:
    TposGridRow() : FItems(std::make_unique<TposGridRowCells>(this)) {}
    TposGridRowCells& Items() { return *FItems; }
    TposGridRows* Rows() const;
    // Passes the work back to the grid, which cuts the row into cells. The direction is not used,
    // because the grid determines it itself.
    void Paint(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor BackColor, bool RightToLeft) override;

private:
    std::unique_ptr<TposGridRowCells> FItems;
};

class TposGridRows : public TposCustomListItems {
public:
    explicit TposGridRows(TposCustomGrid* AGrid) : FGrid(AGrid) {}
    TposCustomGrid* Grid() const { return FGrid; }
    // The cast holds as long as this list contains only rows of type TposGridRow, which is what
    // CreateItem makes.
    TposGridRow* Items(Integer Index) const { return static_cast<TposGridRow*>(TposCustomListItems::Items(Index)); }
    TposGridRow* Add();
    void PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool RightToLeft) override;
    std::unique_ptr<TposCustomListItem> CreateItem() override;

private:
    TposCustomGrid* FGrid;
};

class TposGrid : public TposCustomGrid {
public:
    TposGrid();
    std::string ClassName() const override { return "TposGrid"; }
    // Hides the base method to return the exact type; the cast relies on DoCreateItems having made
    // a TposGridRows.
    TposGridRows& Items() const { return static_cast<TposGridRows&>(TposCustomList::Items()); }
    void GetCellInfo(TposCustomColumn* Column, Integer Row, TposCellInfo& Info) override;

protected:
    std::unique_ptr<TposItems> DoCreateItems() override;
};

// ---------------------------------------------------------------- virtual rows

class TposGridHandler : public TposHandler {
public:
    // Called after the grid has cleared its columns, so an implementation adds its full set to
    // Sender.
    virtual void CreateColumns(TposVirtualGrid* Sender) = 0;
    // ID identifies the column; the grid passes 0 as Column.
    virtual void GetCell(TposVirtualGrid* Sender, Integer ID, Integer Row, Integer Column, TposCellInfo& Info) = 0;
    // Count arrives as 0, and leaving it unchanged reports no rows.
    virtual void GetCount(TposVirtualGrid* Sender, Integer& Count) = 0;
    // vItemIndex arrives as -1, meaning that no row is current.
    virtual void GetItemIndex(TposVirtualGrid* Sender, Integer& vItemIndex) = 0;
    virtual void SetItemIndex(TposVirtualGrid* Sender, Integer vItemIndex) = 0;
};

// Keeps no rows or index. Each query goes to the grid's handler or events again, so the answers
// should be quick and agree with each other during a paint.
class TposVirtualRows : public TposItems {
public:
    explicit TposVirtualRows(TposVirtualGrid* AGrid) : FGrid(AGrid) {}
    TposVirtualGrid* Grid() const { return FGrid; }
    Integer GetCount() const override;
    // Ignored on purpose, since the row count belongs to the data source.
    void SetCountValue(Integer /*Value*/) override {}
    Integer GetItemIndex() const override;
    void SetItemIndexValue(Integer Value) override;
    void PaintItem(TCanvas& Canvas, Integer Index, const TRect& Rect, TColor Color, bool RightToLeft) override;

private:
    TposVirtualGrid* FGrid;
};

class TposVirtualGrid : public TposCustomGrid {
public:
    TposVirtualGrid();
    std::string ClassName() const override { return "TposVirtualGrid"; }
    // Null when no handler is set or when the one set is not a TposGridHandler; the grid then
    // falls back on its events.
    TposGridHandler* GridHandler() const { return dynamic_cast<TposGridHandler*>(Handler()); }
    TposVirtualRows& Items() const { return static_cast<TposVirtualRows&>(TposCustomList::Items()); }
    void GetCellInfo(TposCustomColumn* Column, Integer Row, TposCellInfo& Info) override;
    // Inside an update bracket: the columns cleared and made again.
    void ReCreateColumns();

    // TposVirtualRows calls these three only without a grid handler, so an override has no effect
    // while one is set.
    virtual void ItemsGetCount(Integer& Count);
    virtual void ItemsGetIndex(Integer& Index);
    virtual void ItemsSetIndex(Integer Index);

    // Each event may be left empty, as it is tested before the call. Without OnGetCell and a
    // handler the cells are painted with no content.
    std::function<void(TposVirtualGrid*, Integer ID, Integer Row, Integer Column, TposCellInfo& Info)> OnGetCell;
    std::function<void(TposVirtualGrid*, Integer& Count)> OnGetCount;
    std::function<void(TposVirtualGrid*, Integer& vItemIndex)> OnGetItemIndex;
    std::function<void(TposVirtualGrid*, Integer vItemIndex)> OnSetItemIndex;
    // Raised with or without a handler, after the new index has been passed on, and only when it
    // differs from the previous one.
    std::function<void(TposVirtualGrid*)> OnItemIndexChanged;

protected:
    std::unique_ptr<TposItems> DoCreateItems() override;
    void HandlerChanged() override;
};
