#pragma once

// The descriptor value grid of a record card: one row per descriptor that
// applies to the record's class (in DscIndex order), the value beside it,
// saved to DscData through TvqeDscDataWriter when the card is saved.

#include "core/model/vqeDscData.h"
#include "core/screens/vqeDscEdits.h"
#include "core/screens/vqeFiltersGrid.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/grids/prmTypedColumns.h"

#include <memory>
#include <string>
#include <vector>

class TvqeBaseDescriptorsGrid;

// The descriptor of the row: data string its DscID, text its name. Its
// editor offers the descriptors of the column's classes. Bound to a field
// (a value grid's "DscID", its text "DscName"), it reads the id and the name
// and writes the id as an integer.
class TvqeDescriptorCol : public TprmDBTypedColumn {
public:
    TvqeDescriptorCol();
    std::string ClassName() const override { return "TvqeDescriptorCol"; }
    void WriteData(TkvcSQLCommand& vCmd) override;
    // The descriptor's type in the owning grid's list; -1 when unknown.
    Integer DscType(Integer vID) const;
    Integer RowDscType(Integer vRow) const;
    // Of the current cell; -1 when it is empty.
    Integer CurrDscType() const;
    // Appends classes the editor offers the descriptors of.
    void IncludeDscGuids(const std::vector<std::string>& vGuids);
    const std::vector<std::string>& DscGuids() const { return FDscGuids; }

protected:
    TprmTypedEditClass DoGetEditClass(Integer Row) override;

private:
    std::vector<std::string> FDscGuids;
};

// The value: the row's kind follows the row descriptor's type, its editor
// is the type's (the kind's when the type names none; none without a
// descriptor). List editors get the row's descriptor and the cell's ids, an
// element look-up the descriptor's parent, and a plain edit several lines.
// Bound to a field (a value grid's "DscValue", its text "DscdText"), it
// writes the value as DscData stores it: the data string of list, multi and
// element rows, the text of the others.
class TvqeDscValueCol : public TprmDBTypedColumn {
public:
    std::string ClassName() const override { return "TvqeDscValueCol"; }
    TprmColDataType ColDataType(Integer Row) const override;
    void WriteData(TkvcSQLCommand& vCmd) override;
    TvqeDescriptorCol* DescriptorCol() const { return FDescriptorCol; }
    void SetDescriptorCol(TvqeDescriptorCol* Value) { FDescriptorCol = Value; }

protected:
    TprmTypedEditClass DoGetEditClass(Integer Row) override;
    void DoTypedEditCreated(TWinControl* Edit, Integer Row) override;

private:
    TvqeDescriptorCol* FDescriptorCol = nullptr;
};

// A column of list items of any list descriptor.
class TvqeDscListCol : public TvqeLookupColumn<TvqeDscListEdit> {
public:
    std::string ClassName() const override { return "TvqeDscListCol"; }
};

// The items of the list descriptor Tag, several per row (array text in the
// cell's data string).
class TvqeDscListMultiCol : public TprmTypedColumn {
public:
    std::string ClassName() const override { return "TvqeDscListMultiCol"; }
    TprmColDataType ColDataType(Integer /*Row*/) const override { return cdtCustom; }
    Integer Tag() const { return FTag; }
    void SetTag(Integer Value) { FTag = Value; }

protected:
    TprmTypedEditClass DoGetCustomEditClass(Integer Row) override;
    void DoTypedEditCreated(TWinControl* Edit, Integer Row) override;

private:
    Integer FTag = 0;
};

// The rows of a descriptors grid: a descriptor and its value per row, and,
// when a descendant makes one, a comparison (criteria grids). The grid
// keeps its own copy of the firm's descriptors, read once.
class TvqeBaseDescriptorsGrid : public TvqeDBGrid, public IGatherParams {
public:
    std::string ClassName() const override { return "TvqeBaseDescriptorsGrid"; }

    // The columns a descendant made; nullptr before (the compare column
    // unless a descendant makes one).
    TvqeDescriptorCol* DescriptorCol() const { return FDescriptorCol; }
    TvqeDscValueCol* ValueCol() const { return FValueCol; }
    TvqeCompareColumn* CompareCol() const { return FCompareCol; }
    // The firm's descriptors, loaded through the grid's transaction on first use.
    const TvqeDescriptorsList& DscList();

    // The rows as descriptor values (rows without a descriptor included).
    std::vector<TvqeDscValueRow> ValueRows() const;
    TvqeDscValueRow ValueRow(Integer vRow) const;
    // One criterion per row with a descriptor (Compare the compare cell's
    // code when there is a compare column, else 0; Tag 0).
    std::unique_ptr<TvqlDSCDataList> CreateVQLDscDataList() const;
    std::string VQLString() const;
    // Rows from object text (with the compare codes when there is a compare
    // column); unknown descriptors leave their row empty.
    void SetVQLString(const std::string& Value);
    // The column data type of a row's value; cdtNone here.
    virtual TprmColDataType RowDataType(Integer /*vRow*/) const { return cdtNone; }
    // Adds report parameters; nothing here.
    void GatherParams(const std::shared_ptr<IMiscParams>& /*Params*/) override {}
    const TvqeDscItem* RowDscItem(Integer vRow) const;
    bool HasDscNotEmpty() const;
    // Every row's value becomes its descriptor's default.
    void LoadDefaults();

protected:
    // The value column's text of the cell under the mouse becomes the hint.
    void DoOverCellChanged() override;

    TvqeDescriptorCol* FDescriptorCol = nullptr;
    TvqeDscValueCol* FValueCol = nullptr;
    TvqeCompareColumn* FCompareCol = nullptr;

private:
    std::unique_ptr<TvqeDescriptorsList> FDscList;
};

// The descriptor values of one record, read from and written to DscData.
// Starts flat (sknNone), without a footer, full width and solid.
class TvqeDscDataGrid : public TvqeBaseDescriptorsGrid {
public:
    TvqeDscDataGrid();
    ~TvqeDscDataGrid() override;
    std::string ClassName() const override { return "TvqeDscDataGrid"; }

    // 0: every descriptor of the classes; else only the members of that DscGroups row.
    Integer DscGroup() const { return FDscGroup; }
    void SetDscGroup(Integer Value) { FDscGroup = Value; }

    // <Name> and <Name>_Text: the grid's text, its rows' object text;
    // <Name>_Caption: its label text. A report form thus hands the grid's
    // criteria to its report (a grid named "Descriptors").
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    // Keeps only the rows of the descriptor group of the book element
    // vParent (the session's), in their order; nothing when it has none.
    void UseElmDscGroup(Integer vParent);
    // The active row has no descriptor or an empty value.
    bool ActiveRowIsEmpty() const override;
    // Every row cleared, then the descriptors read again with empty values.
    void ClearData() override;
    // The column data type of the row descriptor's type; cdtNone when unknown.
    TprmColDataType RowDataType(Integer vRow) const override;

protected:
    virtual void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    virtual void DoWriteDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    virtual bool DoSaveEmptyDescriptors() const { return false; }
    virtual void DoEnumDscGuids(std::vector<std::string>& /*Guids*/) const {}
    virtual bool DoDeleteVisible() const { return false; }
    virtual std::string DoGetDscdGuid() const { return {}; }
    virtual Integer DoGetDscdVersion(Int64 /*vID*/) const { return 0; }

    // Table "DscData", key "DscdID"; the descriptor column on "DscID"
    // (read-only, of the grid's classes) and the value column on "DscValue"
    // linked to it. The rows are read through the two columns.
    void DoInitDBInfo() override;
    void SetCompareCol(TvqeCompareColumn* Value) { FCompareCol = Value; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;

private:
    std::vector<std::string> DscGuids() const;
    TvqeDscDataWriter& Writer();
    // The names of the items of each multi row in place of their ids.
    void ShowMultiNames();

    std::unique_ptr<TvqeDscDataWriter> FWriter;
    Integer FDscGroup = 0;
    Int64 FRecordID = 0;
};

// The values of book elements.
class TvqeElmDscDataGrid : public TvqeDscDataGrid {
public:
    std::string ClassName() const override { return "TvqeElmDscDataGrid"; }

protected:
    std::string DoGetDscdGuid() const override { return "Elements"; }
};
