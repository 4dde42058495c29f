/*
 * Implements the grids, columns and combo boxes through which the documents screens edit
 * descriptors and template items. Descriptor grids run a query whose result has four fixed
 * columns, and FillDescriptors turns it into rows and then replaces multi-list ids with names. The
 * subclasses differ mainly in the query they choose: a document's current version, a stored stage
 * item, or the empty descriptors of a group. The definitions grid builds its SQL through the
 * base's gather and parameter hooks, while the template items grid reads and inserts its rows
 * itself. Overrides that extend a base step call the inherited one first.
 */
#include "modules/documents/vqrGrids.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeDscControls.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <map>

using prmLangs::_;

namespace vqrGrids {

// The number is what a cell stores, and it is not the position in this array: a list is 100 but
// stands at index 5. Type 200, which ShowMultiListNames treats as a multi-list, is not among these
// items, so the type box does not offer it.
const TDscTypeItem DscTypeItems[6] = {
    {0, "dscTypeText", "نص"},    {1, "dscTypeBoolean", "منطقي"}, {2, "dscTypeNumber", "رقم"},
    {3, "dscTypeDate", "تاريخ"}, {4, "dscTypeTime", "وقت"},      {100, "dscTypeList", "لائحة"},
};

} // namespace vqrGrids

namespace {

// What a new box of the unit does: its field, its items, the first selected.
void MakeDocumentsBox(TvqeDBComboBox& vBox, const std::string& vFieldText) {
    // Called from the constructor body of the concrete box, where virtual calls already reach that
    // class's own overrides. Moved into a base constructor, the same calls would not find its
    // DoCreateRuntimeItems.
    vBox.SetFieldText(vFieldText);
    vBox.RebuildItems();
    if (vBox.Count() > 0) vBox.SetItemIndex(0);
}

// The documents' descriptor class ("Archives") joins the classes the grid offers.
void AddArchivesClass(std::vector<std::string>& vGuids) {
    // Appends only, so the classes the inherited enumeration put in the list stay and keep their
    // places.
    vGuids.push_back(vqrClasses::DscArchivesGuid);
}

// The documents grids read in the application's direction (the language's).
void FollowReadingDirection(TControl& vControl) {
    // With no application object the control keeps the direction it has.
    if (TApplication* application = Application()) vControl.SetBiDiMode(application->BiDiMode());
}

} // namespace

// ---------------------------------------------------------------- boxes, cells, columns

std::string TvqrDSCTypeCell::DisplayText() const {
    return vqeDscControls::DscTypeCaption(GetAsInteger());
}

TvqrDSCTypeBox::TvqrDSCTypeBox() {
    MakeDocumentsBox(*this, "DscType");
}

// Selects the first item again once the inherited loading is done, so the box starts there
// whatever that step left selected.
void TvqrDSCTypeBox::Loaded() {
    TvqeDBComboBox::Loaded();
    if (Count() > 0) SetItemIndex(0);
}

// The caption is translated when the items are made, while the value added with it stays the
// stored number.
void TvqrDSCTypeBox::DoCreateRuntimeItems() {
    for (const vqrGrids::TDscTypeItem& item : vqrGrids::DscTypeItems)
        Items()->Add(_(item.Caption), item.Name, item.Value);
}

TvqrDCTOperationBox::TvqrDCTOperationBox() {
    MakeDocumentsBox(*this, "DctOperation");
}

void TvqrDCTOperationBox::Loaded() {
    TvqeDBComboBox::Loaded();
    if (Count() > 0) SetItemIndex(0);
}

// The operations are the numbers 0 to 2, each used as the item's value, with its caption from
// DCTName and an empty item name.
void TvqrDCTOperationBox::DoCreateRuntimeItems() {
    for (Integer operation = 0; operation <= 2; ++operation)
        Items()->Add(vqrCtrls::DCTName(operation), "", operation);
}

TvqrDSCTypeDBColumn::TvqrDSCTypeDBColumn() {
    SetCellClass(prmGrids::CellClassOf<TvqrDSCTypeCell>());
}

std::unique_ptr<TprmCustomEdit> TvqrDSCTypeDBColumn::DoCreateprmEdit() {
    return std::make_unique<TvqrDSCTypeBox>();
}

// The value travels through the box's Tag, not its ItemIndex: a cell holding 100 sets Tag to 100,
// although that item is at index 5. Tag is set before the inherited call shows the editor, so the
// editor does not open with the value of an earlier cell.
void TvqrDSCTypeDBColumn::ShowEdit() {
    if (TvqrDSCTypeBox* box = EditControl()) box->SetTag(AsInteger());
    TprmDBIntegerColumn::ShowEdit();
}

// Without a selected item the cell keeps its old value. Otherwise Tag is read back, the
// counterpart of ShowEdit.
void TvqrDSCTypeDBColumn::DoAcceptEdit() {
    if (TvqrDSCTypeBox* box = EditControl(); box != nullptr && box->ItemIndex() >= 0) SetAsInteger(box->Tag());
}

// ---------------------------------------------------------------- descriptor values

TvqrCustomDescriptorsGrid::TvqrCustomDescriptorsGrid() {
    FollowReadingDirection(*this);
}

// The inherited step runs first because the columns adjusted below belong to the base grid; both
// are still checked for null.
void TvqrCustomDescriptorsGrid::InitDBInfo() {
    TvqeDscDataGrid::InitDBInfo();
    // The core lists every descriptor of its classes; here the user adds them.
    if (FDescriptorCol != nullptr) FDescriptorCol->SetReadOnly(false);
    // Made after the form read its language: the titles in the language shown.
    for (TprmCustomColumn* column :
         {static_cast<TprmCustomColumn*>(FDescriptorCol), static_cast<TprmCustomColumn*>(FValueCol)})
        if (column != nullptr) column->SetTitle(prmLangs::_(column->Title()));
    // The groups are fetched once here and kept for BuildGridMenu. Without a connected session the
    // array is empty, and the submenu then gets no entries.
    TvqeSession* session = vqeSession();
    FDscGroups =
        session != nullptr && session->Connected() ? session->EnumDscGroups(vqrClasses::DscArchivesGuid) : TKeyArray();
}

// The inherited answer is always replaced with false, so this grid never asks for the items to be
// deleted at this step.
void TvqrCustomDescriptorsGrid::DoNeedDeleteItems(Int64 vID, bool& vNeed) {
    TvqeDscDataGrid::DoNeedDeleteItems(vID, vNeed);
    vNeed = false;
}

void TvqrCustomDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeDscDataGrid::DoEnumDscGuids(Guids);
    AddArchivesClass(Guids);
}

// A read-only grid gets the inherited menu alone, as the added entries insert rows.
void TvqrCustomDescriptorsGrid::BuildGridMenu() {
    TvqeDscDataGrid::BuildGridMenu();
    if (IsReadOnly()) return;
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->AddSubMenuItem("واصفات", "DscGroups", "");
    // The position in FDscGroups is itself the group id, so gaps are skipped by HasHit and not
    // closed up. If only groups 3 and 7 exist, entries are made at 3 and 7, and a click on the
    // first calls InsertDescriptors(3). The handler captures id by value because the loop variable
    // is gone by then, and it captures this, so it must not run after the grid is destroyed.
    for (size_t id = 0; id < FDscGroups.size(); ++id) {
        const TKeyRec& group = FDscGroups[id];
        if (!group.HasHit()) continue;
        holder->AddMenuItem(
            group.Name + "{$t-}", [this, id](TObject*) { InsertDescriptors(Integer(id)); }, "", "DscGroups", false,
            Int64(id), 0);
    }
}

// Expects a command with its parameters bound that returns DscdDescriptor, DscdDscName, DscdValue
// and DscdText. Rows are written from 0, so callers clear the grid first, and they also make sure
// both columns exist, as neither is checked here. A failed or empty execution writes no rows.
void TvqrCustomDescriptorsGrid::FillDescriptors(TkvcSQLCommand& vCommand) {
    Integer row = 0;
    for (bool more = vCommand.Execute(true); more && !vCommand.Done(); more = vCommand.Next()) {
        SetActiveRow(row++);
        FDescriptorCol->SetDataStringInfo(kvFields::ReadAsString(vCommand.Field("DscdDescriptor")),
                                          kvFields::ReadAsString(vCommand.Field("DscdDscName")));
        // The stored value and its display text are set together, so the row keeps the raw value
        // that ShowMultiListNames parses next.
        FValueCol->SetDataStringInfo(kvFields::ReadAsString(vCommand.Field("DscdValue")),
                                     kvFields::ReadAsString(vCommand.Field("DscdText")));
    }
    ShowMultiListNames();
}

// Works in two passes so that one query serves the whole grid: the first gathers the ids of every
// multi-list row, the second gives each row its names.
void TvqrCustomDescriptorsGrid::ShowMultiListNames() {
    // The view gives a multi-list value as its items' ids; the row shows
    // their names, as the multi-list editor does.
    std::vector<Integer> rows;
    std::vector<Integer> ids;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TvqeDscItem* dsc = RowDscItem(row);
        // Rows without a known descriptor, of another type, or with no ids in their value are left
        // as they were filled.
        if (dsc == nullptr || dsc->DscType != 200) continue;
        const std::vector<Integer> items = prmClasses::TextToIntArray(ValueRow(row).Data);
        if (items.empty()) continue;
        rows.push_back(row);
        ids.insert(ids.end(), items.begin(), items.end());
    }
    // Past this point there is at least one id, so the array built below is never the empty "{}".
    if (rows.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select \"DclID\", \"DclName\" from \"DscLists\" where \"DclID\" = any(cast(?IDs as integer[]))");
    // Builds a PostgreSQL array literal to bind as a single text parameter: ids 4, 9 and 4 give
    // "{4,9,4}". An id repeated across rows does no harm, since = any(...) still returns its list
    // row once.
    std::string array = "{";
    for (size_t i = 0; i < ids.size(); ++i)
        array += (i != 0 ? "," : "") + std::to_string(ids[i]);
    kvFields::WriteAsString(command->Param("IDs"), array + "}");
    std::map<Integer, std::string> names;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        names[kvFields::ReadAsInteger(command->Fields()->Items(0))] =
            kvFields::ReadAsString(command->Fields()->Items(1));
    // Names follow the order of the ids in the row's value, not the order the query returned: a
    // value holding 9 then 4 shows the name of 9 first. An id with no entry in DscLists is left
    // out of the text.
    for (const Integer row : rows) {
        std::vector<vqeDBCtrls::TSelectedItem> items;
        for (const Integer id : prmClasses::TextToIntArray(ValueRow(row).Data))
            if (const auto found = names.find(id); found != names.end()) items.push_back({id, found->second});
        SetActiveRow(row);
        FValueCol->SetAsString(vqeDBCtrls::MultiEditText(items));
    }
}

// The update scope is opened before Clear and lasts to the end of the method, so clearing and
// refilling fall within one update. An id of zero or less, as for a document not stored yet,
// leaves the grid empty.
void TvqrCustomDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    if (vID <= 0 || FDescriptorCol == nullptr || FValueCol == nullptr) return;
    (void)DscList();
    // The values stored for the document's current version only, in their order.
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select v.\"DscdDescriptor\", v.\"DscdDscName\", v.\"DscdValue\", v.\"DscdText\"\r\n"
        "from \"viewDscData\" v\r\n"
        "inner join \"Documents\" d on v.\"DscdGuid\" = ?DscdGuid and d.\"DocID\" = v.\"DscdID\" and "
        "d.\"DocVersion\" = v.\"DscdVersion\" and d.\"DocID\" = ?DocID\r\n"
        "order by v.\"DscdNumber\"");
    // Descriptor values are told apart by the name of the table that owns them as well as by id,
    // so both have to be bound.
    kvFields::WriteAsString(command->Param("DscdGuid"), "Documents");
    kvFields::WriteAsInt64(command->Param("DocID"), vID);
    FillDescriptors(*command);
}

// Adds the descriptors of one group as rows after the existing ones, with no value set. Group 0 is
// refused, so a menu entry at position 0 would add nothing.
void TvqrCustomDescriptorsGrid::InsertDescriptors(Integer vGroup) {
    if (vGroup == 0 || FDescriptorCol == nullptr) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    const std::vector<std::pair<Integer, std::string>> items = session->BuildDscGroupItems(vGroup);
    {
        const prmGrids::TUpdateScope update(*this);
        (void)DscList();
        // With three rows, the last of them blank, row becomes 2: the first descriptor goes into
        // row 2 and the next into row 3. If the last row is in use, filling starts at 3.
        Integer row = RowCount();
        // A row left empty at the end takes the first of them.
        if (row > 0 && ValueRow(row - 1).Descriptor == 0 && ValueRow(row - 1).Text.empty()) --row;
        for (const auto& [id, name] : items) {
            SetActiveRow(row++);
            FDescriptorCol->SetDataStringInfo(std::to_string(id), name);
        }
    }
    // Stands outside the inner block, so the update scope has ended before the grid is marked as
    // changed.
    SetModified(true);
}

void TvqrDocDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqrCustomDescriptorsGrid::DoEnumDscGuids(Guids);
}

// Gives the document's current version, or 0 in the fallback below when there is no transaction,
// no id or no such document.
Integer TvqrDocDescriptorsGrid::DoGetDscdVersion(Int64 vID) const {
    if (TvqrAgent* agent = vqrAgent()) return agent->LookupDocVersion(vID);
    // Without the documents agent, the same look-up on the session's transaction.
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr || vID == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"DocVersion\" from \"Documents\" where \"DocID\" = ?DocID");
    kvFields::WriteAsInt64(command->Param("DocID"), vID);
    // The conditional binds looser than &&, so a failed execution and an empty result both give 0.
    return command->Execute(true) && !command->Done() ? kvFields::ReadAsInteger(command->Fields()->Items(0)) : 0;
}

TvqrSQLDescriptorsGrid::TvqrSQLDescriptorsGrid() {
    SetSolid(false);
}

// The compare column is added after the inherited columns exist and is handed to SetCompareCol.
void TvqrSQLDescriptorsGrid::DoInitDBInfo() {
    TvqrDocDescriptorsGrid::DoInitDBInfo();
    SetCompareCol(static_cast<TvqeCompareColumn*>(CreateDBColumn(
        prmGrids::ColumnClassOf<TvqeCompareColumn>(), "CompareCol", "مقارنه", 120, "DocCompare", "DcdCompare")));
}

TvqrDurDescriptorsGrid::TvqrDurDescriptorsGrid() {
    SetSolid(true);
    SetShowFooter(false);
    SetSkinStyle(sknNone);
    SetFullWidth(true);
}

// Unlike the document grid, an id of 0 does not mean an empty grid here: it lists the descriptors
// to be filled in for a new stage item. Both queries return the same four column names, which is
// what lets FillDescriptors serve either one.
void TvqrDurDescriptorsGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    if (FDescriptorCol == nullptr || FValueCol == nullptr) return;
    (void)DscList();
    std::unique_ptr<TkvcSQLCommand> command;
    if (vID != 0) {
        // An existing stage item: its stored values.
        command = Transaction()->CreateCommand(
            "select \"DscdDescriptor\", \"DscdDscName\", \"DscdValue\", \"DscdText\" from \"viewDscData\"\r\n"
            "where \"DscdGuid\" = ?DscdGuid and \"DscdID\" = ?DscdID\r\n"
            "order by \"DscdNumber\"");
        // The owner's name comes from DoGetDscdGuid and not from a literal, so an override of it
        // changes whose values are read.
        kvFields::WriteAsString(command->Param("DscdGuid"), DoGetDscdGuid());
        kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    } else {
        // A stage item being made: the descriptors of its group, empty.
        command = Transaction()->CreateCommand(
            "select d.\"DscID\" as \"DscdDescriptor\", d.\"DscName\" as \"DscdDscName\", '' as \"DscdValue\", "
            "'' as \"DscdText\"\r\n"
            "from \"DscGroups\" g\r\n"
            "inner join \"Descriptors\" d on d.\"DscID\" = any(g.\"DcgItems\")\r\n"
            "where g.\"DcgID\" = ?DcgID\r\n"
            "order by d.\"DscID\"");
        // The group comes from the caller's "DscGroup" parameter; with no parameters at all, 0 is
        // bound.
        kvFields::WriteAsInteger(command->Param("DcgID"),
                                 vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("DscGroup")) : 0);
    }
    // Called once the parameters are bound and before the command is run.
    prmDBCtrls::RecentSQL(*command);
    FillDescriptors(*command);
}

// ---------------------------------------------------------------- descriptor definitions

TvqrDescriptorsGrid::TvqrDescriptorsGrid() {
    FollowReadingDirection(*this);
}

// Rereads at once when there is a transaction; before that, the value is only kept and takes
// effect at the next read.
void TvqrDescriptorsGrid::SetDscClass(Integer Value) {
    FDscClass = Value;
    if (Transaction() != nullptr) ReadGrid();
}

void TvqrDescriptorsGrid::DoInitDBInfo() {
    TvqrTableGrid::DoInitDBInfo();
    SetTableName("Descriptors");
    SetIDFld("DscID");
    // The firm schema makes its sequences with bare names (lower case), as
    // nextval('SeqDscID') finds them.
    SetIDGenName("SeqDscID");
    FDscNameCol = CreateDBColumn<TprmDBStringColumn>("Descriptors", "DscName", 180);
    FDscTypeCol = CreateDBColumn<TvqrDSCTypeDBColumn>("Descriptors", "DscType", 90);
}

// DscClass has no column in the grid, so it is registered by hand to be part of the SQL. Class 0
// adds no condition and therefore lists the descriptors of all classes.
void TvqrDescriptorsGrid::DoGatherSQL(TSQLGather& vGather) {
    TvqrTableGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("DscClass"));
    if (FDscClass != 0) vGather.AddWhere("\"DscClass\" = ?DscClass");
}

// Binds the class wherever a command has a DscClass parameter. The null check is needed because a
// read with class 0 has no such condition.
void TvqrDescriptorsGrid::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqrTableGrid::DoUpdateParams(vID, vCmd, vState);
    if (TkvcParam* param = vCmd.Params().Param("DscClass")) param->SetAsInteger(FDscClass);
}

// The first argument is the condition that fails the row: an empty name raises the error, any
// other name passes.
void TvqrDescriptorsGrid::DoInitRowPostValidators(Integer vRow) {
    TvqrTableGrid::DoInitRowPostValidators(vRow);
    const std::string name = FDscNameCol->ReadRowValue<std::string>(vRow);
    (void)TprmValidateItem::Create(name.empty(), "يجب تحديد الاسم", vkError, this);
}

// The range check keeps a click outside the data rows from looking up a tag; otherwise the card
// opens for the tag of the clicked row.
void TvqrDescriptorsGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqrTableGrid::DoIndicatorClick(Row, RowObject, Point);
    if (Row < 0 || Row >= RowCount()) return;
    (void)prmEngines::SeedList()->Execute("DescriptorsCard", Columns()->GetRowsTag(Row));
}

// ---------------------------------------------------------------- template items

TvqrDcpItemsGrid::TvqrDcpItemsGrid() {
    // Rows may be moved because their order is data: DoWriteGrid numbers them by position, and
    // DoReadGrid sorts by that number.
    FollowReadingDirection(*this);
    SetAllowMoveRows(true);
}

// The id field is the master's column, since the items are read and written as a set belonging to
// one template and have no id of their own.
void TvqrDcpItemsGrid::DoInitDBInfo() {
    TvqrDBGrid::DoInitDBInfo();
    SetTableName("DcpItems");
    SetIDFld("DptmMaster");
    FDptmNameCol = CreateDBColumn<TprmDBStringColumn>("DcpItems", "DptmName", 80);
    FDptmTypeCol = CreateDBColumn<vqrGrids::TvqrDocTypeCol>("DcpItems", "DptmDocType", 60);
    FDptmDscGroupCol = CreateDBColumn<TvqrDscGroupsCol>("DcpItems", "DptmDscGroup", 60);
}

// vID is the template's id. The left joins only supply captions, so an item without a document
// type or descriptor group still gets its row.
void TvqrDcpItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select i.\"DptmName\", i.\"DptmDocType\", i.\"DptmDscGroup\", t.\"ElmName\", g.\"DcgName\"\r\n"
        "from \"DcpItems\" i\r\n"
        "left join \"DocTypes\" t on t.\"ElmID\" = i.\"DptmDocType\"\r\n"
        "left join \"DscGroups\" g on g.\"DcgID\" = i.\"DptmDscGroup\"\r\n"
        "where i.\"DptmMaster\" = ?DptmMaster\r\n"
        "order by i.\"DptmNumber\"");
    kvFields::WriteAsInt64(command->Param("DptmMaster"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        FDptmNameCol->SetAsString(kvFields::ReadAsString(command->Field("DptmName")));
        FDptmTypeCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DptmDocType")),
                                  kvFields::ReadAsString(command->Field("ElmName")));
        FDptmDscGroupCol->SetDataInfo(kvFields::ReadAsInteger(command->Field("DptmDscGroup")),
                                      kvFields::ReadAsString(command->Field("DcgName")));
    }
}

// Only inserts: items already stored for vID are not removed here. The command is prepared once,
// and its parameters are bound anew for each row.
void TvqrDcpItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "insert into \"DcpItems\" (\"DptmMaster\", \"DptmNumber\", \"DptmName\", \"DptmDocType\", \"DptmDscGroup\") "
        "values (?DptmMaster, ?DptmNumber, ?DptmName, ?DptmDocType, ?DptmDscGroup)");
    command->Prepare();
    // Counts written items, not grid rows, so skipped rows leave no gap: names "A", "" and "B" are
    // stored as A with 0 and B with 1.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        const std::string name = FDptmNameCol->ReadRowValue<std::string>(row);
        if (name.empty()) continue;
        // A row may have no cell object in these columns, so each pointer is checked below and 0
        // is passed in its place.
        const auto* type = FDptmTypeCol->GetCells(row);
        const auto* group = FDptmDscGroupCol->GetCells(row);
        kvFields::WriteAsInt64(command->Param("DptmMaster"), vID);
        kvFields::WriteAsInteger(command->Param("DptmNumber"), number++);
        kvFields::WriteAsString(command->Param("DptmName"), name);
        kvFields::WriteAsForeign(command->Param("DptmDocType"), type != nullptr ? type->GetAsData() : 0);
        kvFields::WriteAsForeign(command->Param("DptmDscGroup"), group != nullptr ? group->GetAsData() : 0);
        (void)command->Execute(false);
    }
}
