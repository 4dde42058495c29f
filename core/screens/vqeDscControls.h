#pragma once

// The controls with which descriptors are defined: the type box of a
// descriptor card (one item per registered type and sub-type, bound to the
// three type columns), the fixed box of the eight core types, the grid cell
// that shows a type number by its caption, the descriptors table of some
// classes, the list items of one list descriptor as a grid and as a tree,
// the check lists of a group's descriptors and of a descriptor's classes,
// and the group column.

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/grids/prmColumns.h"

#include <string>
#include <utility>
#include <vector>

struct TvqeDscTypeItem;

// One item per type item of vqeDscTypes, in registration order: caption the
// item's title, name its GUID ("Text", "Text.Phone"), tag its type number.
// Bound to "DscType@DscTypeName@DscSubTypeName"; the first item is selected.
class TvqeDSCTypeBox : public TvqeDBComboBox {
public:
    TvqeDSCTypeBox();
    std::string ClassName() const override { return "TvqeDSCTypeBox"; }

    // The type item of the selection; nullptr when none is selected.
    const TvqeDscTypeItem* SelectedType() const;
    // Selects the item of the type and sub-type; none for a type the box
    // does not know.
    void SelectType(Integer vType, const std::string& vSubType);

    // Selects the item of the record's "DscType" and "DscSubTypeName".
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // "DscType", "DscTypeName", "DscSubTypeName" of the selection; 0 and two
    // empty texts with none selected. A missing parameter raises "Field is nil".
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    // The base's items made again, the first one selected.
    void Loaded() override;

protected:
    void DoCreateRuntimeItems() override;
};

// The eight core types as a fixed list bound to "DscType"; the first selected.
class TvqeDSCTypeBox1 : public TvqeDBComboBox {
public:
    TvqeDSCTypeBox1();
    std::string ClassName() const override { return "TvqeDSCTypeBox1"; }
    void Loaded() override;

protected:
    void DoCreateRuntimeItems() override;
};

namespace vqeDscControls {

struct TDscTypeCaption {
    Integer DscType;
    const char* Name;
    const char* Caption; // the source text, translated when shown
};
// "نص" "dscTypeText" 0 ... "عنصر" "dscTypElement" 300.
extern const TDscTypeCaption DscTypeCaptions[8];
// The translated caption of the type number; "" for a number not in the list.
std::string DscTypeCaption(Integer vDscType);

} // namespace vqeDscControls

// Shows its type number by the type's caption; 0 (Text) counts as empty.
class TvqeDSCTypeCell : public TprmIntegerCell {
public:
    using TprmIntegerCell::TprmIntegerCell;
    std::string ClassName() const override { return "TvqeDSCTypeCell"; }
    std::string GetAsString() const override { return vqeDscControls::DscTypeCaption(GetAsInteger()); }
};

// An integer data column of descriptor types: its cells show the type's
// caption and its in-place editor is a TvqeDSCTypeBox.
class TvqeDSCTypeDBColumn : public TprmDBIntegerColumn {
public:
    TvqeDSCTypeDBColumn();
    std::string ClassName() const override { return "TvqeDSCTypeDBColumn"; }
    // The open editor; nullptr while none is open.
    TvqeDSCTypeBox* TypeBox() const { return dynamic_cast<TvqeDSCTypeBox*>(EditControl()); }

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    // The box selects the type of the cell's integer.
    void ShowEdit() override;
    // The box's type number becomes the cell's integer.
    void DoAcceptEdit() override;
};

// The editable table of the descriptors of some classes. DscGuid is the
// classes as PostgreSQL array text ("{Contacts}"): the table shows the
// descriptors of any of them and gives new descriptors these classes. The
// class text reaches every statement as a bound parameter.
class TvqeDescriptorsTable : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TvqeDescriptorsTable"; }

    const std::string& DscGuid() const { return FDscGuid; }
    // Stores the classes and reads the table again (when it has a transaction).
    void SetDscGuid(const std::string& Value);

    TprmDBStringColumn* DscNameCol() const { return FDscNameCol; }
    TvqeDSCTypeDBColumn* DscTypeCol() const { return FDscTypeCol; }
    TprmDBForignColumn* DscIndexCol() const { return FDscIndexCol; }

protected:
    // "Descriptors", "DscID", "SeqDscID"; name (180), type (90) and index (90).
    void DoInitDBInfo() override;
    // Only with classes to show.
    bool CanReadData(Int64 /*vID*/) override { return !FDscGuid.empty(); }
    // The base statement with "DscGuids", kept to rows sharing a class.
    void DoGatherSQL(TSQLGather& vGather) override;
    // The base parameters, then "DscGuids" = DscGuid wherever the statement has it.
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
    // A row without a name is refused: "يجب تحديد الاسم".
    void DoInitRowPostValidators(Integer vRow) override;
    // Opens the descriptor card ("DescriptorsCard") on the row's descriptor.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    std::string FDscGuid;
    TprmDBStringColumn* FDscNameCol = nullptr;
    TvqeDSCTypeDBColumn* FDscTypeCol = nullptr;
    TprmDBForignColumn* FDscIndexCol = nullptr;
};

// The list items of one descriptor (the grid's key "DclDescriptor"), in
// "DclNumber" order, by name. Rows written are numbered from 1 in row
// order; the grid itself neither deletes nor writes stored items, so a save
// through it never loses a descriptor's list.
class TvqeDscListsGrid : public TvqeDBGrid {
public:
    TvqeDscListsGrid();
    std::string ClassName() const override { return "TvqeDscListsGrid"; }
    TprmDBStringColumn* NameCol() const { return FNameCol; }

protected:
    void DoInitDBInfo() override;
    void DoGatherSQL(TSQLGather& vGather) override;
    // "DclNumber" = the rows written before + 1.
    void DoWriteRow(Integer vIndex, TkvcSQLCommand& vCmd) override;
    void DoWriteGrid(Int64, const std::shared_ptr<IMiscParams>&) override {}
    void DeleteItems(Int64, const std::shared_ptr<IMiscParams>&) override {}

private:
    TprmDBStringColumn* FNameCol = nullptr;
};

// The tree of a list descriptor's items ("DscLists": "DclID" under
// "DclParent", by "DclName"); every item while Descriptor is 0.
class TvqeDscListsTree : public TvqeDBTree {
public:
    TvqeDscListsTree();
    std::string ClassName() const override { return "TvqeDscListsTree"; }
    Integer Descriptor() const { return FDescriptor; }
    void SetDescriptor(Integer Value) { FDescriptor = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FDescriptor = 0;
};

// The descriptors of one class as a check list whose checked IDs, in row
// order, are a group's "DcgItems". No code column, no appended rows, whole
// rows selected; rows move.
class TvqeDscItemsGrid : public TvqeArrayDBGrid {
public:
    TvqeDscItemsGrid();
    std::string ClassName() const override { return "TvqeDscItemsGrid"; }

    const std::string& DscGuid() const { return FDscGuid; }
    // Stores the class, reads its descriptors (bound) and makes the rows
    // again, unchecked; no descriptors without a transaction or a class.
    void SetDscGuid(const std::string& Value);
    // The offered descriptors (DscID, DscName) in ID order.
    const std::vector<std::pair<Int64, std::string>>& Descriptors() const { return FDescriptors; }
    // Moves the current row one up (-1) or down (+1); nothing at the ends.
    void MoveCurrentRow(Integer vStep);

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;

private:
    std::string FDscGuid;
    std::vector<std::pair<Int64, std::string>> FDescriptors;
};

// The registered descriptor classes as a check list whose checked classes
// are a descriptor's "DscGuids" (a text array of the GUIDs). Each row is
// named by its GUID (also its hidden code) and shows the class's title.
class TvqeDscGuidsGrid : public TvqeArrayDBGrid {
public:
    TvqeDscGuidsGrid();
    std::string ClassName() const override { return "TvqeDscGuidsGrid"; }
    // The checked rows' GUIDs as "{a,b}"; "" with none checked.
    std::string CheckedGuids();
    // Checks exactly the rows of the array's GUIDs.
    void SetCheckedGuids(const std::string& Value);

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// A column of descriptor groups: its editor offers the groups of DcgGuid.
class TvqeDscGroupsCol : public TvqeLookupColumn<TvqeDscGroupsEdit> {
public:
    std::string ClassName() const override { return "TvqeDscGroupsCol"; }
    std::string DcgGuid;

protected:
    void PresetEdit(TvqeDscGroupsEdit& vEdit) override { vEdit.DcgGuid = DcgGuid; }
};
