#pragma once

// The documents module's descriptor and template grids, and the boxes and
// columns they and the documents forms use.
//
// - The descriptor-value grids on the core grid TvqeDscDataGrid: the values
//   stored for a document's current version (TvqrDocDescriptorsGrid), the
//   descriptor conditions of report and filter forms with a comparison
//   (TvqrSQLDescriptorsGrid, which other modules derive, adding their own
//   descriptor class), and the values of a workflow stage item
//   (TvqrDurDescriptorsGrid). They list exactly the rows stored, in their
//   stored order, and never delete or replace stored rows: their owner writes
//   them once per new document version or stage item. A descriptor group of
//   "Archives" is appended from the grid's menu.
// - The editable table of the descriptors of one descriptor class
//   (TvqrDescriptorsGrid) and the items of a document template
//   (TvqrDcpItemsGrid).
// - The descriptor-type and capture-operation boxes, the type column and
//   cell, a string column without editor and the documents' document-type
//   column.
//
// The grids read in the application's direction (the language's) from the
// start. Every value reaches SQL as a bound parameter; identifiers are quoted as
// the tables spell them. Main thread only; reads and writes go through the
// session's transaction.

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDscDataGrid.h"
#include "core/screens/vqeFiltersGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLists.h"

#include <memory>
#include <string>
#include <vector>

namespace vqrGrids {

// A descriptor type the documents screens offer: its value, item name and
// caption (translated when shown).
struct TDscTypeItem {
    Integer Value;
    const char* Name;
    const char* Caption;
};
// Text 0, Boolean 1, Number 2, Date 3, Time 4, List 100; the core's multi
// (200) and element (300) types are not offered.
extern const TDscTypeItem DscTypeItems[6];

// The document types of the documents module ("Documents") only. The data
// controls' unit has a column of the same name with another filter: each
// lives in its unit's namespace.
class TvqrDocTypeCol : public TvqeLookupColumn<TvqrDocTypesEdit> {
public:
    std::string ClassName() const override { return "TvqrDocTypeCol"; }

protected:
    void PresetEdit(TvqrDocTypesEdit& vEdit) override { vEdit.FilterGuid = "Documents"; }
};

} // namespace vqrGrids

// A descriptor-type cell: the type's caption (the core's multi and element
// types too); empty when the type is 0.
class TvqrDSCTypeCell : public TprmIntegerCell {
public:
    using TprmIntegerCell::TprmIntegerCell;
    std::string ClassName() const override { return "TvqrDSCTypeCell"; }
    std::string DisplayText() const override;
    bool IsEmpty() const override { return GetAsInt64() == 0; }
};

// The descriptor types of vqrGrids::DscTypeItems, bound to "DscType"; the
// first selected.
class TvqrDSCTypeBox : public TvqeDBComboBox {
public:
    TvqrDSCTypeBox();
    std::string ClassName() const override { return "TvqrDSCTypeBox"; }
    void Loaded() override;

protected:
    void DoCreateRuntimeItems() override;
};

// A document type's capture operations 0 (none), 1 (open a file) and 2
// (read the scanner), bound to "DctOperation"; the first selected.
class TvqrDCTOperationBox : public TvqeDBComboBox {
public:
    TvqrDCTOperationBox();
    std::string ClassName() const override { return "TvqrDCTOperationBox"; }
    void Loaded() override;

protected:
    void DoCreateRuntimeItems() override;
};

// An integer column of descriptor types edited through a TvqrDSCTypeBox.
class TvqrDSCTypeDBColumn : public TprmDBIntegerColumn {
public:
    TvqrDSCTypeDBColumn();
    std::string ClassName() const override { return "TvqrDSCTypeDBColumn"; }
    // The open editor; nullptr while none is open.
    TvqrDSCTypeBox* EditControl() const { return dynamic_cast<TvqrDSCTypeBox*>(TprmEditColumn::EditControl()); }

protected:
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override;
    // The box selects the item of the cell's type.
    void ShowEdit() override;
    // The selected item's type becomes the cell's.
    void DoAcceptEdit() override;
};

// A string column that opens no editor.
class TvqrDSCDefaultDBColumn : public TprmDBStringColumn {
public:
    std::string ClassName() const override { return "TvqrDSCDefaultDBColumn"; }
    bool CloseEdit(bool /*Accept*/) override { return true; }

protected:
    bool DoOpenEdit(TprmEditAction /*Action*/, Integer /*Parameter*/) override { return false; }
    std::unique_ptr<TprmCustomEdit> DoCreateprmEdit() override { return nullptr; }
};

// The core descriptor column under the module's name.
class TvqrDescriptorCol : public TvqeDescriptorCol {
public:
    std::string ClassName() const override { return "TvqrDescriptorCol"; }
};

// The descriptor values of the documents module: class GUID "Documents",
// the descriptors of "Archives" (and of the classes a descendant adds).
class TvqrCustomDescriptorsGrid : public TvqeDscDataGrid {
public:
    // Reads in the application's direction, as the documents screens do.
    TvqrCustomDescriptorsGrid();
    std::string ClassName() const override { return "TvqrCustomDescriptorsGrid"; }

    // Appends a row for each descriptor of the group (id), in the group's
    // order, after the rows there are, values empty; 0 does nothing.
    void InsertDescriptors(Integer vGroup);
    // The descriptor groups of "Archives", indexed by id, read at set-up.
    const TKeyArray& DscGroups() const { return FDscGroups; }

protected:
    // The grid's menu, then, unless read-only, the submenu "واصفات" of the
    // groups, each inserting its descriptors.
    void BuildGridMenu() override;
    // The core's set-up; the descriptor column editable, the groups read.
    void InitDBInfo() override;
    // Nothing stored is deleted before a write...
    void DoNeedDeleteItems(Int64 vID, bool& vNeed) override;
    // ... which happens whenever the owner writes.
    bool ForceWriteGrid() override { return true; }
    // The rows stored for the document's current version, in stored order;
    // none for an id <= 0.
    void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::string DoGetDscdGuid() const override { return "Documents"; }

    // The rows of a statement answering DscdDescriptor, DscdDscName,
    // DscdValue and DscdText, the grid cleared first.
    void FillDescriptors(TkvcSQLCommand& vCommand);

private:
    // The names of a multi-list row's items in place of their ids.
    void ShowMultiListNames();

    TKeyArray FDscGroups;
};

// The descriptors of a document's version: written under its current
// version, empty values too.
class TvqrDocDescriptorsGrid : public TvqrCustomDescriptorsGrid {
public:
    std::string ClassName() const override { return "TvqrDocDescriptorsGrid"; }

protected:
    bool DoSaveEmptyDescriptors() const override { return true; }
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    // The document's current version (the documents agent's look-up).
    Integer DoGetDscdVersion(Int64 vID) const override;
};

// Descriptor conditions (descriptor, comparison, value) of report and
// filter forms; rows are the user's own (not solid).
class TvqrSQLDescriptorsGrid : public TvqrDocDescriptorsGrid {
public:
    TvqrSQLDescriptorsGrid();
    std::string ClassName() const override { return "TvqrSQLDescriptorsGrid"; }

protected:
    // The core columns, then the comparison ("DocCompare"."DcdCompare", 120).
    void DoInitDBInfo() override;
};

// The descriptor values of a workflow stage item ("DocStageItems"): a new
// item (id 0) lists the descriptors of the parameter "DscGroup" with empty
// values; empty values are not written, under version 0.
class TvqrDurDescriptorsGrid : public TvqrCustomDescriptorsGrid {
public:
    TvqrDurDescriptorsGrid();
    std::string ClassName() const override { return "TvqrDurDescriptorsGrid"; }

protected:
    bool CanReadData(Int64 /*vID*/) override { return true; }
    void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    std::string DoGetDscdGuid() const override { return "DocStageItems"; }
};

// The editable table of the descriptors of one descriptor class (DscClass).
class TvqrDescriptorsGrid : public TvqrTableGrid {
public:
    TvqrDescriptorsGrid();
    std::string ClassName() const override { return "TvqrDescriptorsGrid"; }

    Integer DscClass() const { return FDscClass; }
    // Stores the class and reads the table again.
    void SetDscClass(Integer Value);
    TprmDBStringColumn* DscNameCol() const { return FDscNameCol; }
    TvqrDSCTypeDBColumn* DscTypeCol() const { return FDscTypeCol; }

protected:
    // Opens the descriptor card ("DescriptorsCard") on the row's descriptor.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    // The rows of DscClass (every row for 0).
    void DoGatherSQL(TSQLGather& vGather) override;
    bool CanReadData(Int64 /*vID*/) override { return FDscClass != 0; }
    // A posted row gets DscClass.
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
    // A row without a name is refused: "يجب تحديد الاسم".
    void DoInitRowPostValidators(Integer vRow) override;
    // "Descriptors", key "DscID" from the sequence SeqDscID; name (180) and
    // type (90).
    void DoInitDBInfo() override;

private:
    Integer FDscClass = 0;
    TprmDBStringColumn* FDscNameCol = nullptr;
    TvqrDSCTypeDBColumn* FDscTypeCol = nullptr;
};

// The items of a document template ("DcpItems" of "DptmMaster"): name,
// document type and descriptor group; rows move. Rows without a name are
// not written and take no number.
class TvqrDcpItemsGrid : public TvqrDBGrid {
public:
    TvqrDcpItemsGrid();
    std::string ClassName() const override { return "TvqrDcpItemsGrid"; }
    TprmDBStringColumn* DptmNameCol() const { return FDptmNameCol; }
    vqrGrids::TvqrDocTypeCol* DptmTypeCol() const { return FDptmTypeCol; }
    TvqrDscGroupsCol* DptmDscGroupCol() const { return FDptmDscGroupCol; }

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    TprmDBStringColumn* FDptmNameCol = nullptr;
    vqrGrids::TvqrDocTypeCol* FDptmTypeCol = nullptr;
    TvqrDscGroupsCol* FDptmDscGroupCol = nullptr;
};

// ---------------------------------------------------------------- attachments
// The grids of attachments (vqrGridsAttachments.cpp): one document's list,
// one record's editable table and the browser over all attachments. Created
// dates read "yyyy–mm–dd hh:nn" with en dashes between the date's parts.

namespace vqrGrids {

// "yyyy–mm–dd hh:nn" (en dashes); "" for no date.
std::string AttDateText(TDateTime vDate);
// The folder vFolder (a trailing "/" added) and one bare file name made of
// vName (directories and separators removed, vqeHosters::SafeFileName) and
// vExtension; when vName leaves nothing usable, "attachment-<id>". The result
// always lies directly inside the folder.
std::string AttExportFileName(const std::string& vFolder, const std::string& vName, const std::string& vExtension,
                              Int64 vID);
// The single export of an attachment to vFolder: its caption, else its name,
// without extension, then its stored extension; the file written, "" when
// there is no such attachment. A failing download raises.
std::string ExportAttachmentTo(Int64 vID, const std::string& vFolder);
// Asks the folder ("تحديد المجلد") and exports there; nothing for id 0 or
// when the user cancels.
void ExportAttachment(Int64 vID);

} // namespace vqrGrids

// The created date of an attachment row, shown left to right in a
// right-to-left grid too: the text is isolated (U+2066 ... U+2069) when
// painted, so that the en dashes do not turn the date's parts around.
class TvqrAttDateCell : public TprmStringCell {
public:
    using TprmStringCell::TprmStringCell;
    std::string ClassName() const override { return "TvqrAttDateCell"; }
    std::string DisplayText() const override;
};
class TvqrAttDateTimeCell : public TprmDateCell {
public:
    using TprmDateCell::TprmDateCell;
    std::string ClassName() const override { return "TvqrAttDateTimeCell"; }
    std::string DisplayText() const override;
};

// The columns of those cells: text, and a date-time with its format.
class TvqrAttDateColumn : public TprmStringColumn {
public:
    TvqrAttDateColumn() { SetCellClass(prmGrids::CellClassOf<TvqrAttDateCell>()); }
    std::string ClassName() const override { return "TvqrAttDateColumn"; }
};
class TvqrAttDateTimeColumn : public TprmDateColumn {
public:
    TvqrAttDateTimeColumn() { SetCellClass(prmGrids::CellClassOf<TvqrAttDateTimeCell>()); }
    std::string ClassName() const override { return "TvqrAttDateTimeColumn"; }
};

// The attachments of one document (AttGuid "Documents"): read-only, whole
// rows, never written. Each row's tag is its AttID.
class TvqrDocAttachmentsGrid : public TvqrDBGrid {
public:
    TvqrDocAttachmentsGrid();
    std::string ClassName() const override { return "TvqrDocAttachmentsGrid"; }

    // Whether the row menu offers rename and delete.
    bool AllowAttMenu() const { return FAllowAttMenu; }
    void SetAllowAttMenu(bool Value) { FAllowAttMenu = Value; }
    // Re-reads the attachment of row vRow of document vID.
    void RefreshRow(Int64 vID, Integer vRow);
    // The row menu's actions on row vRow: the name asked ("تعديل") and stored
    // as the caption (an empty one shows the stored name again); the delete
    // confirmed ("حذف " and the name) and the row removed.
    void RenameRow(Integer vRow);
    void DeleteRow(Integer vRow);

    TprmStringColumn* AttNameCol() const { return FAttNameCol; }
    TprmStringColumn* AttSizeCol() const { return FAttSizeCol; }
    TprmStringColumn* AttExtCol() const { return FAttExtCol; }
    TprmStringColumn* AttCreateDateCol() const { return FAttCreateDateCol; }

protected:
    // With AllowAttMenu and a row with an id: "تعديل الاسم" when the form
    // allows "Update", "حذف" when it allows "Delete".
    void BuildGridMenu() override;
    bool CanWriteData(Int64 /*vID*/) override { return false; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& /*vParams*/) override {}
    void DoInitDBInfo() override;

private:
    // The document's attachments (only vAttID's when not 0), by AttID.
    std::unique_ptr<TkvcSQLCommand> MakeSQL(Int64 vID, Int64 vAttID);
    void FillRow(TkvcSQLCommand& vCommand);

    bool FAllowAttMenu = true;
    TprmStringColumn* FAttNameCol = nullptr;
    TprmStringColumn* FAttSizeCol = nullptr;
    TprmStringColumn* FAttExtCol = nullptr;
    TprmStringColumn* FAttCreateDateCol = nullptr;
};

// The attachments of one record of any kind (Guid, RefID), edited in place:
// caption, number, date and note are written when a row is posted; the
// kind's name, the adding session's user, the name, size and created date
// are only shown. AttRefID is always filtered, also for 0.
class TvqrAttachmentsTable : public TvqrTableGrid {
public:
    TvqrAttachmentsTable();
    std::string ClassName() const override { return "TvqrAttachmentsTable"; }

    const std::string& Guid() const { return FGuid; }
    void SetGuid(const std::string& Value) { FGuid = Value; }
    Integer RefID() const { return FRefID; }
    void SetRefID(Integer Value) { FRefID = Value; }
    // The current row's attachment edited, opened read-only or exported;
    // nothing without a stored row.
    void EditCurrenctAttachments();
    void OpenCurrenctAttachments();
    void ExportCurrenctAttachments();

    TprmStringColumn* MunimentCol = nullptr;
    TprmStringColumn* UserCol = nullptr;
    TprmStringColumn* AttNameCol = nullptr;
    TprmSizeColumn* AttSizeCol = nullptr;
    TprmDBStringColumn* AttCaptionCol = nullptr;
    TprmDBStringColumn* AttNumberCol = nullptr;
    TprmDBDateColumn* AttDateCol = nullptr;
    TprmDBStringColumn* AttNoteCol = nullptr;
    TprmStringColumn* AttCreateDateCol = nullptr;

protected:
    // A separator, then "تعديل ...", "تصدير ..." and "النص ...".
    void BuildGridMenu() override;
    // A stored row may be deleted unless the grid is read-only.
    void DoForceDeleteRow(Integer Row, bool& Allowed) override;
    // Edits the row's attachment.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoReadRow(TkvcSQLCommand& vCmd) override;
    void DoUpdateSelectGather(TSQLGather& vGather) override;
    void DoInitDBInfo() override;

private:
    Int64 CurrentAttachment() const;

    std::string FGuid;
    Integer FRefID = 0;
};

// The browser over every attachment, filled by Reload; bulk export and the
// re-encoding of large images. Each row keeps the parameters "AttID",
// "AttSize" and "AttOID".
class TvqrAttachmentsGrid : public TvqrGrid {
public:
    TvqrAttachmentsGrid();
    std::string ClassName() const override { return "TvqrAttachmentsGrid"; }

    // The attachments matching "AttName" (contained), "AttSize" (at least
    // that many kilobytes: rows without a size never match), "AttExtension"
    // (every word contained) and ordered by size, largest first, when
    // "OrderSize", else by AttID.
    void Reload(TManagedParams& vParams);
    // Every row's file into vPath, named by its caption (else its name) and
    // extension, bare names kept inside the folder; a row that fails is
    // logged and the next follows. Nothing for an empty path.
    void Export(const std::string& vPath);
    // Every image of 16384 bytes or more re-encoded as JPEG (quality 75, 512
    // colours, dithered) and stored under a new key with ".jpg"; a row whose
    // stored bytes are empty or whose upload fails keeps its key; a failing
    // row is logged and the next follows. The cells are not refreshed.
    void CompressImages();

    // Image attachments smaller than this are left as they are.
    static constexpr Int64 CompressMinSize = 16384;

    TprmStringColumn* IDCol = nullptr;
    TprmStringColumn* CodeCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* SizeCol = nullptr;
    TprmStringColumn* ExtensionCol = nullptr;
    TprmStringColumn* CaptionCol = nullptr;
    TprmStringColumn* NumberCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmStringColumn* DateCol = nullptr;
    TprmDateColumn* CreateDateCol = nullptr;

protected:
    // Opens the row's attachment read-only.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void CreateColumns() override;
};
