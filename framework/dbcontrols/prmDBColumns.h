#pragma once

// The database columns (unit prmDBColumns): the typed grid columns bound to
// one field of a detail table through IprmDBColumn, so that the database
// grids register the field in their statements and move the active row's
// value between the grid and a command.
//
// An absent or null field reads as the empty value of its type. Writing
// into a parameter the statement lacks raises the field layer's "Field is
// nil". Keys, data ids and integers are 64-bit from the field to the cell
// and back (the cells' AsInt64 and AsData64), so that a line with account
// 5000000000 reads and saves that account. A stored value a cell cannot hold
// raises when it is read, rather than showing, and a save then writing,
// another one: a colour past 32 bits, an amount past what Currency holds
// (which the field layer reads as 0).
//
// The list-edit column stores an item's name and shows the item's text; a
// name that matches no item shows as it is.

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmTypedColumns.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

class TkvcField;
class TkvcFields;

// Where a column's fields stand in the rows of the command it reads: found
// by name at the read's first row, then taken by their place in every row,
// for as long as the command's row is the same object (an engine that makes
// its row anew is asked by name again).
class TprmDBFieldPlaces {
public:
    // The places of vData and vText (an empty name: none) in vCmd's current row.
    void Begin(TkvcSQLCommand& vCmd, std::string_view vData, std::string_view vText);
    void End() { FCmd = nullptr; }
    // The field of that name in vCmd's current row, nullptr when it has
    // none: from its place while vCmd is read, else by name.
    TkvcField* Field(TkvcSQLCommand& vCmd, const std::string& vName) const;

private:
    struct TPlace {
        std::string Name;
        Int64 Index = -1; // -1: the row has no such field
    };
    const TkvcSQLCommand* FCmd = nullptr;
    const TkvcFields* FFields = nullptr;
    std::array<TPlace, 2> FPlaces;
};

// What every database column shares: its binding, and its fields' places
// during a read (IprmDBColumn::BeginRead).
template <class TBase> class TprmDBColumnOf : public TBase, public IprmDBColumn {
public:
    void SetDBInfo(const TprmDBInfo& vInfo) override { FInfo = vInfo; }
    PDBInfo GetDBInfo() override { return &FInfo; }
    const std::string& FieldData() const { return FInfo.FieldData; }
    void BeginRead(TkvcSQLCommand& vCmd) override { FPlaces.Begin(vCmd, FInfo.FieldData, ReadTextField()); }
    void EndRead() override { FPlaces.End(); }

protected:
    // The field of the current row that ReadData reads (nullptr when none).
    TkvcField* ReadField(TkvcSQLCommand& vCmd, const std::string& vName) const { return FPlaces.Field(vCmd, vName); }
    // The second field a column reads beside FieldData, for BeginRead; none in the base.
    virtual std::string_view ReadTextField() const { return {}; }

    TprmDBInfo FInfo;

private:
    TprmDBFieldPlaces FPlaces;
};

// A key into the cell's data and its display text from a second field.
class TprmDBDataColumn : public TprmDBColumnOf<TprmDataColumn> {
public:
    std::string ClassName() const override { return "TprmDBDataColumn"; }
    // The field holding the key's display text; none: an empty text.
    std::string FieldText;
    void ReadData(TkvcSQLCommand& vCmd) override;
    // The key only; the display text is not written.
    void WriteData(TkvcSQLCommand& vCmd) override;

protected:
    std::string_view ReadTextField() const override { return FieldText; }
};

// With FieldText: the data string from the field and the shown text from
// FieldText's; without: the shown text from the field. Writes the data
// string, or the shown text when the data string is empty.
class TprmDBTypedColumn : public TprmDBColumnOf<TprmTypedColumn> {
public:
    std::string ClassName() const override { return "TprmDBTypedColumn"; }
    std::string FieldText;
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;

protected:
    std::string_view ReadTextField() const override { return FieldText; }
};

class TprmDBBooleanColumn : public TprmDBColumnOf<TprmBooleanColumn> {
public:
    std::string ClassName() const override { return "TprmDBBooleanColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

class TprmDBSelectColumn : public TprmDBColumnOf<TprmSelectColumn> {
public:
    std::string ClassName() const override { return "TprmDBSelectColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

class TprmDBStringColumn : public TprmDBColumnOf<TprmStringColumn> {
public:
    std::string ClassName() const override { return "TprmDBStringColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

class TprmDBIntegerColumn : public TprmDBColumnOf<TprmIntegerColumn> {
public:
    std::string ClassName() const override { return "TprmDBIntegerColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

// A foreign key: 0 is written as null.
class TprmDBForignColumn : public TprmDBIntegerColumn {
public:
    std::string ClassName() const override { return "TprmDBForignColumn"; }
    void WriteData(TkvcSQLCommand& vCmd) override;
};

// Shown as a file size.
class TprmDBSizeColumn : public TprmDBIntegerColumn {
public:
    TprmDBSizeColumn();
    std::string ClassName() const override { return "TprmDBSizeColumn"; }
};

class TprmDBCurrencyColumn : public TprmDBColumnOf<TprmCurrencyColumn> {
public:
    std::string ClassName() const override { return "TprmDBCurrencyColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

// Quantities, shown without sign.
class TprmDBQntColumn : public TprmDBCurrencyColumn {
public:
    TprmDBQntColumn();
    std::string ClassName() const override { return "TprmDBQntColumn"; }
};

class TprmDBDoubleColumn : public TprmDBColumnOf<TprmDoubleColumn> {
public:
    std::string ClassName() const override { return "TprmDBDoubleColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

class TprmDBDateColumn : public TprmDBColumnOf<TprmDateColumn> {
public:
    std::string ClassName() const override { return "TprmDBDateColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

class TprmDBTimeColumn : public TprmDBColumnOf<TprmTimeColumn> {
public:
    std::string ClassName() const override { return "TprmDBTimeColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

// The item's tag into the cell's data.
class TprmDBComboColumn : public TprmDBColumnOf<TprmComboColumn> {
public:
    std::string ClassName() const override { return "TprmDBComboColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

// The colour as an integer into the cell's data.
class TprmDBColorColumn : public TprmDBColumnOf<TprmColorColumn> {
public:
    std::string ClassName() const override { return "TprmDBColorColumn"; }
    void ReadData(TkvcSQLCommand& vCmd) override;
    void WriteData(TkvcSQLCommand& vCmd) override;
};

// The in-place editor of a list-edit column: the column's items, not owned.
class TCustomColumnListEdit : public TprmCustomListEdit {
public:
    explicit TCustomColumnListEdit(TprmListItems* vItems) : FItems(vItems) {}
    std::string ClassName() const override { return "TCustomColumnListEdit"; }
    TprmListItems* GetItems() const override { return FItems; }

private:
    TprmListItems* FItems;
};

// Shows the text of the item its column names, else its own text.
class TprmDBListCell : public TprmStringCell {
public:
    using TprmStringCell::TprmStringCell;
    std::string ClassName() const override { return "TprmDBListCell"; }
    std::string DisplayText() const override;
};

// A text column holding an item name, edited by picking from Items.
class TprmDBListEditColumn : public TprmDBStringColumn {
public:
    TprmDBListEditColumn();
    ~TprmDBListEditColumn() override;
    std::string ClassName() const override { return "TprmDBListEditColumn"; }

    // The items, made on the first use (CreateRuntimeItems).
    TprmListItems& Items() const;
    // Clears the items, then DoCreateRuntimeItems.
    void CreateRuntimeItems();

protected:
    // Descendants add their items; nothing in the base.
    virtual void DoCreateRuntimeItems() {}
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    // The edit starts on the item the cell names (a typed character: empty).
    bool OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) override;
    // The selected item's name becomes the cell's text.
    void DoAcceptEdit() override;

private:
    std::unique_ptr<TprmListItems> FItems;
    mutable bool FItemsMade = false;
};
