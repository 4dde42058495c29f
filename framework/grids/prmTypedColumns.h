#pragma once

// The typed column and the colour column (unit prmTypedColumns).
//
// A typed column's rows hold values of different kinds (ColDataType per
// row): a number in one row, a date, a Boolean or text in the next, each
// with its own editor and its own emptiness rule, and a hidden data string
// per cell (an id, or a list of ids, behind the shown text). Screens use it
// for the values of user-defined fields and of filters. Boolean rows are
// toggled by the space bar and the mouse, never edited.
//
// The colour column holds a colour per row as the cell's data id (clNone
// for none), shown as the toolkit's colour text and chosen through
// prmColorChooser (the system colour dialog unless a test installs
// another). It is registered with the column registry, so grid designers
// offer it.

#include "framework/grids/prmColumns.h"

#include <functional>
#include <memory>
#include <string>

enum TprmColDataType : int { cdtNone, cdtText, cdtNumber, cdtBoolean, cdtDate, cdtTime, cdtPhone, cdtEmail, cdtCustom };

class TprmTypedColumn;

// Makes the editor of a typed row; empty: the row is not edited.
using TprmTypedEditClass = std::function<std::unique_ptr<TWinControl>()>;

class TprmTypedCell : public TprmGridCell {
public:
    using TprmGridCell::TprmGridCell;
    std::string ClassName() const override { return "TprmTypedCell"; }

    // The owning typed column's kind of that row (of the cell's own row);
    // cdtNone without one.
    TprmColDataType DataType(Integer Row) const;
    TprmColDataType DataType() const { return DataType(Row()); }

    const std::string& DataString() const { return FData; }
    void SetDataString(const std::string& Value) { FData = Value; }
    // The data string as an integer; 0 when it is none.
    Integer GetAsData() const override;
    void SetAsData(Integer Value) override { FData = std::to_string(Value); }
    // A Boolean row answers "True" or "False" (a text that reads as no
    // Boolean is false); other rows their text.
    std::string GetAsString() const override;
    // A different text is stored and reported; an equal one does nothing.
    void SetAsString(const std::string& Value) override;
    // Boolean rows 1 or 0; date and time rows the day number to four
    // decimals; other rows their text's number.
    Currency GetAsCurrency() const override;
    bool IsEmpty() const override;

protected:
    // The data string first, then the value.
    void DoClear() override;

private:
    std::string FValue;
    std::string FData;
};

class TprmTypedColumn : public TprmStringColumn {
public:
    TprmTypedColumn();
    std::string ClassName() const override { return "TprmTypedColumn"; }

    // The active cell's data string; empty (and nothing written) without one.
    std::string AsDataString() const;
    void SetAsDataString(const std::string& Value);
    // The active row's data string, then its shown text.
    void SetDataStringInfo(const std::string& Data, const std::string& Text);
    // Unless read-only (the column's flag or the grid's): inverts the active
    // Boolean and moves the cursor to the next cell. Answers whether it did.
    bool Toggle();

    // The kind of a row: cdtText here, descendants answer per row.
    virtual TprmColDataType ColDataType(Integer /*Row*/) const { return cdtText; }
    // A Boolean row draws a check box on the row's colour.
    void Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) override;

protected:
    // The editor of cdtCustom rows: none here.
    virtual TprmTypedEditClass DoGetCustomEditClass(Integer /*Row*/) { return nullptr; }
    // The editor of the active row's kind.
    virtual TprmTypedEditClass DoGetEditClass(Integer Row);
    // After an editor was made for the row.
    virtual void DoTypedEditCreated(TWinControl* /*Edit*/, Integer /*Row*/) {}

    // Boolean rows toggle (space, mouse) and open nothing; other rows open
    // their editor.
    bool DoOpenEdit(TprmEditAction Action, Integer Parameter) override;
    bool DoGetActiveCellIsEmpty() const override;
    std::unique_ptr<TWinControl> DoCreateEdit() override;
    // The value by the row's kind, then the data string by the editor's class.
    void DoAcceptEdit() override;

private:
    TprmTypedCell* ActiveTypedCell() const;
    Integer ActiveRowIndex() const;
    void AcceptValue(TWinControl& Edit);
    void AcceptDataString(TWinControl& Edit);
};

// A colour as the cell's data id; clNone (no colour) when made or cleared.
class TprmColorCell : public TprmDataCell {
public:
    using TprmDataCell::TprmDataCell;
    std::string ClassName() const override { return "TprmColorCell"; }
    TColor Color() const { return TColor(GetAsData()); }
    // Empty for clNone, else ColorToString of the colour.
    std::string GetAsString() const override;
    std::string DisplayText() const override { return GetAsString(); }
    bool IsEmpty() const override { return Color() == clNone; }

protected:
    void InitNode() override { StoreData(clNone); }
    void DoClear() override;
};

class TprmColorColumn : public TprmIntegerColumn {
public:
    TprmColorColumn();
    std::string ClassName() const override { return "TprmColorColumn"; }
    static const TPropTable Table;

protected:
    // Any opening asks for a colour from the active cell's; a confirmed one
    // is stored and the grid marked modified. Answers whether confirmed.
    bool DoOpenEdit(TprmEditAction Action, Integer Parameter) override;
};
