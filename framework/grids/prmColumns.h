#pragma once

// The grid's typed columns. Each column fixes the cell class that keeps the
// value in its own type, how the value is shown and read back, the editor
// that edits it and, for numeric columns, a running total for the footer.
//
// TprmEditColumn is the base of the edited ones: it makes a fresh framework
// edit (TprmCustomEdit) for every open (its EditClass, else DoCreateprmEdit),
// drawn without frame or label, single-line unless MultiLine, masked for a
// password column, and becomes the edit's inplacer.
//
// Totals: every typed cell reports a change to its column before it stores
// it (DoCellChanging with the old and the new value), and a freed cell
// reports a change to 0, so a column's total is always the sum of the cells
// that exist; clearing the grid brings it back to 0.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/grids/prmGrids.h"

#include <functional>
#include <memory>

class TprmEditColumn : public TprmControlColumn, public IInplacer {
public:
    using TEditClass = std::function<std::unique_ptr<TprmCustomEdit>()>;

    TprmEditColumn();
    ~TprmEditColumn() override;
    std::string ClassName() const override { return "TprmEditColumn"; }

    const TEditClass& EditClass() const { return FEditClass; }
    void SetEditClass(TEditClass Value) { FEditClass = std::move(Value); }
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { FMultiLine = Value; }
    TprmCustomEdit* EditControl() const { return dynamic_cast<TprmCustomEdit*>(TprmControlColumn::EditControl()); }

    void InplaceMove(TInplaceMove Move) override { RequestInplaceMove(Move); }

protected:
    std::unique_ptr<TWinControl> DoCreateEdit() override;
    void ShowEdit() override;
    void DoAcceptEdit() override;
    // Each typed column gives its own edit; none in the base.
    virtual std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() { return nullptr; }

private:
    std::unique_ptr<TprmCustomEdit> CreateprmEdit();

    TEditClass FEditClass;
    bool FMultiLine = false;
};

// ============================================================================
// Boolean and select columns
// ============================================================================

// A check box cell: "True" / "False" as text, never empty.
class TprmBooleanCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    ~TprmBooleanCell() override;
    std::string ClassName() const override { return "TprmBooleanCell"; }

    bool GetAsBoolean() const override { return FValue; }
    Currency GetAsCurrency() const override { return Currency(FValue ? 1 : 0); }
    TDateTime GetAsDateTime() const override { return TDateTime(FValue ? 1.0 : 0.0); }
    double GetAsDouble() const override { return FValue ? 1 : 0; }
    Integer GetAsInteger() const override { return FValue ? 1 : 0; }
    std::string GetAsString() const override { return FValue ? "True" : "False"; }
    Variant GetAsVariant() const override { return Variant(FValue); }
    // A change moves the column's count of true cells, then notifies.
    void SetAsBoolean(bool Value) override;
    void SetAsCurrency(Currency Value) override { SetAsBoolean(Value != Currency()); }
    void SetAsDateTime(TDateTime Value) override { SetAsBoolean(Value.Value != 0); }
    void SetAsDouble(double Value) override { SetAsBoolean(Value != 0); }
    void SetAsInteger(Integer Value) override { SetAsBoolean(Value != 0); }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    bool IsEmpty() const override { return false; }
    std::string DisplayText() const override { return {}; }
    // The left button makes the row active and toggles through the column.
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
    void DoClear() override { SetAsBoolean(false); }

private:
    bool FValue = false;
};

// A column of check boxes: toggled by the space bar and the mouse, never an
// editor. Its total is the number of true cells.
class TprmBooleanColumn : public TprmColumn {
public:
    TprmBooleanColumn();
    std::string ClassName() const override { return "TprmBooleanColumn"; }
    static const TPropTable Table;

    TSignKind Sign() const { return FSign; }
    void SetSign(TSignKind Value);
    // Allowed unless read-only (and not overriding it); a locked active row
    // answers true but keeps its value.
    bool Toggle();
    // Over every row inside one grid update: CheckAll skips locked rows,
    // UnCheckAll clears them too, ToggleAll goes through Toggle.
    void CheckAll();
    void UnCheckAll();
    void ToggleAll();
    void CheckAllClick(TObject* /*Sender*/) { CheckAll(); }
    void UnCheckAllClick(TObject* /*Sender*/) { UnCheckAll(); }
    void ToggleAllClick(TObject* /*Sender*/) { ToggleAll(); }

    // The box, 4 scaled pixels inside the cell, on the cell colour.
    void Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) override;
    // The cells' running count (they call it).
    void CountChange(Integer Delta);

protected:
    // The space bar toggles and moves on to the next cell; the mouse toggles.
    // Every other opening answers false and leaves the one move to the grid.
    bool DoOpenEdit(TprmEditAction Action, Integer Parameter) override;
    Currency GetTotal() const override { return Currency(FTotal); }

private:
    template <typename F> void ForEveryRow(F&& Step);

    Integer FTotal = 0;
    TSignKind FSign = sinCheck;
};

// A Boolean column ticked also in a read-only grid, with the check-all menu
// in its header.
class TprmSelectColumn : public TprmBooleanColumn {
public:
    std::string ClassName() const override { return "TprmSelectColumn"; }
    static const TPropTable Table;
    bool IsHeaderMenu() const override { return true; }

protected:
    bool DoGetOverrideReadOnly() const override { return true; }
    void DoBuildMenu() override;
};

// ============================================================================
// Text and numbers
// ============================================================================

class TprmStringColumn : public TprmEditColumn {
public:
    std::string ClassName() const override { return "TprmStringColumn"; }
    static const TPropTable Table;

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
};

class TprmIntegerCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    ~TprmIntegerCell() override;
    std::string ClassName() const override { return "TprmIntegerCell"; }

    bool GetAsBoolean() const override { return FValue != 0; }
    Currency GetAsCurrency() const override { return Currency(FValue); }
    TDateTime GetAsDateTime() const override { return TDateTime(double(FValue)); }
    double GetAsDouble() const override { return double(FValue); }
    // Raises for a value past the 32-bit range (a key), which GetAsInt64 gives.
    Integer GetAsInteger() const override;
    Int64 GetAsInt64() const override { return FValue; }
    // Decimal text; empty for 0.
    std::string GetAsString() const override;
    // An integer variant, a 64-bit one past the 32-bit range.
    Variant GetAsVariant() const override;
    void SetAsBoolean(bool Value) override { SetAsInteger(Value ? 1 : 0); }
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override { SetAsInt64(Value); }
    // The absolute value in an absolute column; a change is reported first.
    void SetAsInt64(Int64 Value) override;
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    bool IsEmpty() const override { return FValue == 0; }

protected:
    void DoClear() override { SetAsInteger(0); }

private:
    Int64 FValue = 0;
};

class TprmIntegerColumn : public TprmStringColumn {
public:
    TprmIntegerColumn();
    std::string ClassName() const override { return "TprmIntegerColumn"; }
    static const TPropTable Table;
    // Adds New - Old to the total and repaints the footer.
    virtual void DoCellChanging(TprmGridCell* Cell, Int64 Old, Int64 New);
    void DoCellChanged(TprmGridCell* Cell) override;

protected:
    void DoAcceptEdit() override;
    Currency GetTotal() const override { return Currency(FTotal); }

private:
    Int64 FTotal = 0;
};

// "1023 B", "1.50 KB" ...: the integer as a file size.
class TprmSizeCell : public TprmIntegerCell {
public:
    using TprmIntegerCell::TprmIntegerCell;
    std::string ClassName() const override { return "TprmSizeCell"; }
    std::string DisplayText() const override;
};

class TprmSizeColumn : public TprmIntegerColumn {
public:
    TprmSizeColumn();
    std::string ClassName() const override { return "TprmSizeColumn"; }
};

class TprmCurrencyCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    ~TprmCurrencyCell() override;
    std::string ClassName() const override { return "TprmCurrencyCell"; }

    bool GetAsBoolean() const override { return FValue != Currency(); }
    Currency GetAsCurrency() const override { return FValue; }
    TDateTime GetAsDateTime() const override { return TDateTime(FValue.ToDouble()); }
    double GetAsDouble() const override { return FValue.ToDouble(); }
    Integer GetAsInteger() const override { return static_cast<Integer>(FValue.Trunc()); }
    // No thousands separators, up to sixteen decimals; empty for 0.
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    void SetAsBoolean(bool Value) override { SetAsCurrency(Currency(Value ? 1 : 0)); }
    // The absolute value in an absolute column; a change is reported first.
    void SetAsCurrency(Currency Value) override;
    void SetAsDateTime(TDateTime Value) override { SetAsDouble(Value.Value); }
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override { SetAsCurrency(Currency(Value)); }
    // Read leniently: "2*3" is 6, "SAR 12.5" 12.5, text without a number 0.
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    // FormatText, else the money format, else the general form; empty for 0.
    std::string DisplayText() const override;
    bool IsEmpty() const override { return FValue == Currency(); }

protected:
    void DoClear() override { SetAsCurrency(Currency()); }

private:
    Currency FValue;
};

class TprmCurrencyColumn : public TprmStringColumn {
public:
    TprmCurrencyColumn();
    std::string ClassName() const override { return "TprmCurrencyColumn"; }
    static const TPropTable Table;
    virtual void DoCellChanging(TprmGridCell* Cell, Currency Old, Currency New);
    void DoCellChanged(TprmGridCell* Cell) override;

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    void DoAcceptEdit() override;
    // The sum of the column's cells; EOverflow when it lies beyond the range
    // of money, though every cell is in it.
    Currency GetTotal() const override;

private:
    // Summed exactly in raw units, so that rows of large amounts may pass the
    // range on the way and come back into it without a cell failing.
    __int128 FTotalRaw = 0;
};

// An amount shown in the quantity format.
class TprmQntCell : public TprmCurrencyCell {
public:
    using TprmCurrencyCell::TprmCurrencyCell;
    std::string ClassName() const override { return "TprmQntCell"; }
    std::string DisplayText() const override;
};

class TprmQntColumn : public TprmCurrencyColumn {
public:
    TprmQntColumn();
    std::string ClassName() const override { return "TprmQntColumn"; }
    static const TPropTable Table;
};

class TprmDoubleCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    ~TprmDoubleCell() override;
    std::string ClassName() const override { return "TprmDoubleCell"; }

    bool GetAsBoolean() const override { return GetAsDouble() != 0; }
    Currency GetAsCurrency() const override { return Currency::FromDouble(GetAsDouble()); }
    TDateTime GetAsDateTime() const override { return TDateTime(GetAsDouble()); }
    // The value rounded to 18 decimals.
    double GetAsDouble() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(GetAsDouble()); }
    void SetAsBoolean(bool Value) override { SetAsDouble(Value ? 1.0 : 0.0); }
    void SetAsCurrency(Currency Value) override { SetAsDouble(Value.ToDouble()); }
    void SetAsDateTime(TDateTime Value) override { SetAsDouble(Value.Value); }
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override { SetAsDouble(Value); }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    std::string DisplayText() const override;
    std::string InnerText() const override;
    bool IsEmpty() const override { return FValue == 0; }

protected:
    void DoClear() override { SetAsDouble(0); }

private:
    double FValue = 0;
};

class TprmDoubleColumn : public TprmStringColumn {
public:
    TprmDoubleColumn();
    std::string ClassName() const override { return "TprmDoubleColumn"; }
    static const TPropTable Table;
    virtual void DoCellChanging(TprmGridCell* Cell, double Old, double New);
    void DoCellChanged(TprmGridCell* Cell) override;

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    void DoAcceptEdit() override;
    // Rounded to four decimals.
    Currency GetTotal() const override { return Currency::FromDouble(FTotal); }

private:
    double FTotal = 0;
};

// A cell naming an application icon.
class TprmAppImageCell : public TprmStringCell {
public:
    using TprmStringCell::TprmStringCell;
    std::string ClassName() const override { return "TprmAppImageCell"; }
};

// Shows the 16-pixel application icon a cell names, centred; an unknown name
// leaves the cell empty. Made by code only (not registered).
class TprmAppImagesColumn : public TprmStringColumn {
public:
    TprmAppImagesColumn();
    std::string ClassName() const override { return "TprmAppImagesColumn"; }
    void Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) override;
};

// ============================================================================
// Dates and times
// ============================================================================

class TprmDateCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    std::string ClassName() const override { return "TprmDateCell"; }

    bool GetAsBoolean() const override { return GetAsCurrency() != Currency(); }
    Currency GetAsCurrency() const override { return Currency::FromDouble(FValue.Value); }
    TDateTime GetAsDateTime() const override { return FValue; }
    double GetAsDouble() const override { return FValue.Value; }
    Integer GetAsInteger() const override;
    // dd<sep>mm<sep>yyyy in the current date system; empty for 0.
    std::string GetAsString() const override;
    Variant GetAsVariant() const override { return Variant(FValue); }
    void SetAsBoolean(bool Value) override { SetAsDateTime(TDateTime(Value ? 1.0 : 0.0)); }
    void SetAsCurrency(Currency Value) override { SetAsDateTime(TDateTime(Value.ToDouble())); }
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override { SetAsDateTime(TDateTime(Value)); }
    void SetAsInteger(Integer Value) override { SetAsDateTime(TDateTime(double(Value))); }
    // An ISO date, the locale's date, a day number with a fraction, or whole
    // Unix seconds taken as UTC; anything else is no date.
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    std::string DisplayText() const override;
    bool IsEmpty() const override { return FValue.Value == 0; }
    // FormatText, the column's Format, else "dd-mm-yyyy".
    virtual std::string FormatStr() const;

protected:
    void DoClear() override { SetAsDateTime(TDateTime()); }
    // Keeps the source's exact value rather than its text.
    void DoCopyCell(const TprmGridCell* Source) override;

private:
    TDateTime FValue;
};

class TprmTimeCell : public TprmDateCell {
public:
    using TprmDateCell::TprmDateCell;
    std::string ClassName() const override { return "TprmTimeCell"; }
    std::string GetAsString() const override;
    std::string DisplayText() const override { return GetAsString(); }
    // FormatText, the column's Format, else "hh:nn am/pm".
    std::string FormatStr() const override;
};

class TprmDateColumn : public TprmStringColumn {
public:
    TprmDateColumn();
    std::string ClassName() const override { return "TprmDateColumn"; }
    static const TPropTable Table;
    const std::string& Format() const { return FFormat; }
    void SetFormat(const std::string& Value) { FFormat = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    void DoAcceptEdit() override;

private:
    std::string FFormat;
};

class TprmTimeColumn : public TprmDateColumn {
public:
    TprmTimeColumn();
    std::string ClassName() const override { return "TprmTimeColumn"; }
    static const TPropTable Table;

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    void DoAcceptEdit() override;
};

// ============================================================================
// Data and combo columns
// ============================================================================

// A text and a data id, independent of each other.
class TprmDataCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    std::string ClassName() const override { return "TprmDataCell"; }

    bool GetAsBoolean() const override;
    Currency GetAsCurrency() const override;
    TDateTime GetAsDateTime() const override;
    double GetAsDouble() const override;
    Integer GetAsInteger() const override;
    std::string GetAsString() const override { return FValue; }
    Variant GetAsVariant() const override { return Variant(FValue); }
    // Raises for an id past the 32-bit range (a key), which GetAsData64 gives.
    Integer GetAsData() const override;
    Int64 GetAsData64() const override { return FData; }
    void SetAsBoolean(bool Value) override { SetAsString(Value ? "-1" : "0"); }
    void SetAsCurrency(Currency Value) override;
    // "yyyy-mm-dd".
    void SetAsDateTime(TDateTime Value) override;
    void SetAsDouble(double Value) override;
    void SetAsInteger(Integer Value) override { SetAsString(std::to_string(Value)); }
    void SetAsString(const std::string& Value) override;
    void SetAsVariant(const Variant& Value) override;
    // Stored without any notice.
    void SetAsData(Integer Value) override { FData = Value; }
    void SetAsData64(Int64 Value) override { FData = Value; }
    bool IsEmpty() const override { return FData == 0; }

protected:
    void DoClear() override;
    void StoreData(Int64 Value) { FData = Value; }

private:
    std::string FValue;
    Int64 FData = 0;
};

// Edited through a data edit (TprmDataEdit) that data-aware descendants
// give: a typed character starts it empty with id 0, Enter and the mouse fill
// it with the cell's text and id; accepting writes the id, then the text. A
// typed text still without an id is completed first, as the edit's Enter
// completes it, however the cell is left.
class TprmDataColumn : public TprmStringColumn {
public:
    TprmDataColumn();
    std::string ClassName() const override { return "TprmDataColumn"; }
    static const TPropTable Table;

protected:
    // Data-aware descendants give the edit that looks the id up; none here.
    virtual std::unique_ptr<TprmCustomEdit> CreateDataEdit() { return nullptr; }
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override { return CreateDataEdit(); }
    bool OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) override;
    void DoAcceptEdit() override;
};

class TprmComboColumn;

// A cell holding the tag of a combo column's item: -1 until one is chosen.
class TprmComboCell : public TprmDataCell {
public:
    using TprmDataCell::TprmDataCell;
    std::string ClassName() const override { return "TprmComboCell"; }
    // Stores the id, then notifies (unlike a data cell).
    void SetAsData(Integer Value) override { SetAsData64(Value); }
    void SetAsData64(Int64 Value) override;
    // The text of the item with the cell's tag; empty when none.
    std::string DisplayText() const override;
    bool IsEmpty() const override { return GetAsData() == -1; }

protected:
    void InitNode() override { StoreData(-1); }
};

// What a combo column asks of the editor its factory makes: the editor is a
// framework edit that also implements this.
class IprmColumnComboEdit {
public:
    virtual ~IprmColumnComboEdit() = default;
    // Selects the item with that tag (none for an unknown one).
    virtual void SelectTag(Int64 Tag) = 0;
    // The selected item's tag; -1 when none is selected.
    virtual Int64 SelectedTag() const = 0;
};

namespace prmColumns {
// Makes the combo box that edits a combo column's cell, over the column's
// Items. The combo box's unit installs it; without one a combo column opens
// no editor.
using TComboEditFactory = std::function<std::unique_ptr<TprmCustomEdit>(TprmComboColumn& Column)>;
void SetComboEditFactory(TComboEditFactory Factory);
const TComboEditFactory& ComboEditFactory();
} // namespace prmColumns

// Choices in Items: a cell stores an item's Tag and shows its Text.
class TprmComboColumn : public TprmIntegerColumn {
public:
    TprmComboColumn();
    ~TprmComboColumn() override;
    std::string ClassName() const override { return "TprmComboColumn"; }
    static const TPropTable Table;

    // The choices; descendants fill them in DoCreateRunTimeItems, asked on
    // the first use unless a designer holds the column.
    TprmListItems& Items() const;
    // The first item with that tag: its Name, its Text; empty for -1 or none.
    std::string GetTagName(Int64 Tag) const;
    std::string GetTagText(Int64 Tag) const;
    std::string ActiveName() const;
    // 0 without active cell or for id -1, else the item's position (-1 none).
    Integer IndexTag() const;
    // The active cell's id := the tag at that position, -1 when invalid.
    void SetIndexTag(Integer Position);
    // Combo cells report no changes: no total.
    void DoCellChanging(TprmGridCell* /*Cell*/, Int64 /*Old*/, Int64 /*New*/) override {}

protected:
    // Descendants fill Items here (not while a designer holds the column).
    virtual void DoCreateRunTimeItems() {}
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    // Selects the item of the cell's tag before the edit opens.
    bool OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) override;
    void DoAcceptEdit() override;
    Currency GetTotal() const override { return Currency(); }

private:
    const TprmListItem* ItemOfTag(Int64 Tag) const;

    mutable std::unique_ptr<TprmListItems> FItems;
    mutable bool FRunTimeItemsAsked = false;
};
