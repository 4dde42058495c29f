/*
 * Shows a record's descriptors as rows of a descriptor column and a value column, where the
 * descriptor decides the value's data type and editor. Descriptor details come from a list loaded
 * by the first DscList call; the const row lookups use that list but cannot load it. Reading joins
 * the descriptors to the stored values, then fills in the names of multi values and, on a new
 * record, the defaults. Writing, deleting and validating hand a snapshot of the rows to one writer
 * kept by the grid. The rows also convert to a VQL string and back.
 */
#include "core/screens/vqeDscDataGrid.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "framework/objects/prmClassesLists.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkGraphics.h"

#include <QToolTip>

#include <algorithm>
#include <map>

// --- columns ------------------------------------------------------------------------------

TvqeDescriptorCol::TvqeDescriptorCol() {
    SetCellColor(tkGraphics::RGB(231, 232, 180));
    SetReadOnly(true);
}

void TvqeDescriptorCol::WriteData(TkvcSQLCommand& vCmd) {
    kvFields::WriteAsInteger(vCmd.Params().Param(FieldData()), AsData());
}

// The answer without a grid is -1 because 0 is a real type, Text. The call to DscList may load the
// list here.
Integer TvqeDescriptorCol::DscType(Integer vID) const {
    auto* grid = dynamic_cast<TvqeBaseDescriptorsGrid*>(Grid());
    if (grid == nullptr) return -1;
    return grid->DscList().DscType(vID);
}

// A blank cell has no ID to look up, so it is recognised by its empty data string and gives -1.
Integer TvqeDescriptorCol::RowDscType(Integer vRow) const {
    const auto* cell = dynamic_cast<const TprmTypedCell*>(GetCells(vRow));
    if (cell == nullptr || cell->DataString().empty()) return -1;
    return DscType(cell->GetAsData());
}

Integer TvqeDescriptorCol::CurrDscType() const {
    const TprmGridCell* cell = ActiveCell();
    if (cell == nullptr && Grid() != nullptr) cell = GetCells(Grid()->CurRow());
    return cell != nullptr ? RowDscType(cell->Row()) : -1;
}

void TvqeDescriptorCol::IncludeDscGuids(const std::vector<std::string>& vGuids) {
    FDscGuids.insert(FDscGuids.end(), vGuids.begin(), vGuids.end());
}

// The factory holds its own copy of the GUIDs and so does not depend on the column staying alive.
// GUIDs included later reach the editors of factories asked for after that.
TprmTypedEditClass TvqeDescriptorCol::DoGetEditClass(Integer /*Row*/) {
    return [guids = FDscGuids]() -> std::unique_ptr<TWinControl> {
        auto edit = std::make_unique<TvqeDescriptorsEdit>();
        edit->IncludeDscGuids(guids);
        return edit;
    };
}

TprmColDataType TvqeDscValueCol::ColDataType(Integer Row) const {
    const auto* grid = dynamic_cast<const TvqeBaseDescriptorsGrid*>(Grid());
    return grid == nullptr ? cdtNone : grid->RowDataType(Row);
}

void TvqeDscValueCol::WriteData(TkvcSQLCommand& vCmd) {
    auto* grid = dynamic_cast<TvqeBaseDescriptorsGrid*>(Grid());
    if (grid == nullptr) {
        TprmDBTypedColumn::WriteData(vCmd);
        return;
    }
    // The stored form depends on the row's descriptor, so the descriptor list and the whole active
    // row go to StoredValue, not just the cell's text.
    kvFields::WriteAsString(vCmd.Params().Param(FieldData()),
                            vqeDscData::StoredValue(grid->DscList(), grid->ValueRow(grid->ActiveRow())));
}

// There are three outcomes, in this order: no factory for a row without a known descriptor, the
// editor registered for the descriptor's type, and the base's choice when none is registered.
TprmTypedEditClass TvqeDscValueCol::DoGetEditClass(Integer Row) {
    const auto* grid = dynamic_cast<const TvqeBaseDescriptorsGrid*>(Grid());
    const TvqeDscItem* dsc = grid != nullptr ? grid->RowDscItem(Row) : nullptr;
    if (dsc == nullptr) return nullptr;
    if (TprmTypedEditClass editClass = vqeDscEdits::FindEditClass(dsc->DscTypeEditClass())) return editClass;
    return TprmTypedColumn::DoGetEditClass(Row);
}

void TvqeDscValueCol::DoTypedEditCreated(TWinControl* Edit, Integer Row) {
    TprmTypedColumn::DoTypedEditCreated(Edit, Row);
    const auto* grid = dynamic_cast<const TvqeBaseDescriptorsGrid*>(Grid());
    const TvqeDscItem* dsc = grid != nullptr ? grid->RowDscItem(Row) : nullptr;
    if (dsc == nullptr) return;
    const auto* cell = dynamic_cast<const TprmTypedCell*>(GetCells(Row));
    const std::string text = cell != nullptr ? cell->GetAsString() : std::string();
    const std::string data = cell != nullptr ? cell->DataString() : std::string();
    if (vqeDscEdits::PresetListEdit(Edit, dsc->DscID, text, data)) return;
    if (auto* element = dynamic_cast<TvqeElementsEdit*>(Edit)) {
        element->ParentID = dsc->ElmParent;
    } else if (auto* plain = dynamic_cast<TprmEdit*>(Edit); plain != nullptr && plain->ClassName() == "TprmEdit") {
        // The exact class name is compared because the dynamic_cast also accepts classes derived
        // from TprmEdit, which are left as they are.
        plain->SetUseMemo(true);
        plain->SetMultiLine(true);
    }
}

TprmTypedEditClass TvqeDscListMultiCol::DoGetCustomEditClass(Integer /*Row*/) {
    return [] { return std::make_unique<TvqeDscListMultiEdit>(); };
}

// FTag takes the place that the row's DscID has in TvqeDscValueCol, so all rows of this column
// offer the list of the same descriptor.
void TvqeDscListMultiCol::DoTypedEditCreated(TWinControl* Edit, Integer Row) {
    TprmTypedColumn::DoTypedEditCreated(Edit, Row);
    const auto* cell = dynamic_cast<const TprmTypedCell*>(GetCells(Row));
    (void)vqeDscEdits::PresetListEdit(Edit, FTag, cell != nullptr ? cell->GetAsString() : std::string(),
                                      cell != nullptr ? cell->DataString() : std::string());
}

// --- the grid -----------------------------------------------------------------------------

TvqeDscDataGrid::TvqeDscDataGrid() {
    SetSkinStyle(sknNone);
    SetShowFooter(false);
    SetFullWidth(true);
    SetSolid(true);
}
TvqeDscDataGrid::~TvqeDscDataGrid() = default;

void TvqeDscDataGrid::DoInitDBInfo() {
    TvqeDBGrid::DoInitDBInfo();
    SetTableName("DscData");
    SetIDFld("DscdID");
    // The titles in the user's language: every card with descriptors shows this grid.
    FDescriptorCol = static_cast<TvqeDescriptorCol*>(CreateDBColumn(
        prmGrids::ColumnClassOf<TvqeDescriptorCol>(), "DescriptorCol", prmLangs::_("الواصف"), 140, "DscData", "DscID"));
    // The field names given to the two columns, "DscID", "DscName", "DscValue" and "DscdText",
    // must match the names and aliases in DoReadDescriptors' select, from which ReadColumns fills
    // the cells.
    FDescriptorCol->FieldText = "DscName";
    FValueCol = static_cast<TvqeDscValueCol*>(CreateDBColumn(prmGrids::ColumnClassOf<TvqeDscValueCol>(), "ValueCol",
                                                             prmLangs::_("القيمة"), 320, "DscData", "DscValue"));
    FValueCol->FieldText = "DscdText";
    FValueCol->SetDescriptorCol(FDescriptorCol);
    FDescriptorCol->IncludeDscGuids(DscGuids());
}

void TvqeBaseDescriptorsGrid::DoOverCellChanged() {
    TvqeDBGrid::DoOverCellChanged();
    // A tooltip still open belongs to the cell just left. The hint is then set over the value
    // column and emptied elsewhere.
    QToolTip::hideText();
    const TprmGridCell* cell = OverCell();
    SetHint(cell != nullptr && FValueCol != nullptr && cell->CellCol() == FValueCol ? cell->DisplayText()
                                                                                    : std::string());
}

// A grid named "Dsc" adds "Dsc" and "Dsc_Text", both with the VQL string, and "Dsc_Caption" with
// the label. Without a name there is no key to add them under.
void TvqeDscDataGrid::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    if (!Params || Name().empty()) return;
    const std::string text = VQLString();
    Params->AddValue(Name(), TValue::From(text));
    Params->AddValue(Name() + "_Text", TValue::From(text));
    Params->AddValue(Name() + "_Caption", TValue::From(LabelText()));
}

// Narrows the rows to the descriptors of the parent's group; group 0 means there is none and
// leaves the rows alone. Rows are removed and none are added, so descriptors dropped for one
// parent do not return when this is called for another.
void TvqeDscDataGrid::UseElmDscGroup(Integer vParent) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || FDescriptorCol == nullptr) return;
    const Integer group = session->LookupElmDscGroup(vParent);
    if (group == 0) return;
    const TKeyArray items = session->EnumDscGroupItems(group);
    const prmGrids::TUpdateScope update(*this);
    SetOverCell(nullptr); // it may go with its row
    // The grid is solid: the rows go through its columns, not the user's delete.
    for (Integer row = RowCount() - 1; row >= 0; --row) {
        // Going from the last row up keeps the remaining indexes valid: deleting row 2 turns row 3
        // into row 2, but row 3 has been dealt with by then.
        const auto* cell = dynamic_cast<const TprmTypedCell*>(FDescriptorCol->GetCells(row));
        const Integer descriptor = cell != nullptr ? cell->GetAsData() : 0;
        if (!TKeyArrayHelper::IsExists(items, descriptor)) Columns()->DeleteRow(row);
    }
}

// A row out of range counts as empty, and so does one without a descriptor. A Boolean row with a
// descriptor does not, as its text is "True" or "False".
bool TvqeDscDataGrid::ActiveRowIsEmpty() const {
    const Integer row = ActiveRow();
    const std::vector<TvqeDscValueRow> rows = ValueRows();
    if (row < 0 || row >= static_cast<Integer>(rows.size())) return true;
    return rows[static_cast<size_t>(row)].Descriptor == 0 || rows[static_cast<size_t>(row)].Text.empty();
}

void TvqeDscDataGrid::ClearData() {
    TvqeDBGrid::ClearData();
    if (Transaction() == nullptr) return;
    // Clearing takes the descriptor rows away too. The read with ID -1 brings them back without
    // the values of the record shown before.
    ReadGrid(-1, prmClasses::MakeParams());
}

const TvqeDescriptorsList& TvqeBaseDescriptorsGrid::DscList() {
    // Loaded once, with the transaction of the first call, and then kept. RowDscItem hands out
    // pointers obtained from this list, so replacing it could leave them dangling.
    if (!FDscList) {
        FDscList = std::make_unique<TvqeDescriptorsList>();
        if (TkvcSQLTransaction* transaction = Transaction()) FDscList->ReLoad(*transaction);
    }
    return *FDscList;
}

std::vector<std::string> TvqeDscDataGrid::DscGuids() const {
    std::vector<std::string> guids;
    DoEnumDscGuids(guids);
    return guids;
}

TvqeDscDataWriter& TvqeDscDataGrid::Writer() {
    // The first call dereferences Transaction(), so one must exist by then. The transaction, the
    // list and the GUID are passed that one time, while the setting for empty descriptors is
    // passed again on every call.
    if (!FWriter) FWriter = std::make_unique<TvqeDscDataWriter>(*Transaction(), DscList(), DoGetDscdGuid());
    FWriter->SetSaveEmptyDescriptors(DoSaveEmptyDescriptors());
    return *FWriter;
}

const TvqeDscItem* TvqeBaseDescriptorsGrid::RowDscItem(Integer vRow) const {
    // Being const, this cannot call DscList to load the list and finds no descriptor until
    // something else has. That is why DoReadDescriptors calls DscList before it fills rows.
    if (!FDscList || FDescriptorCol == nullptr) return nullptr;
    const auto* cell = dynamic_cast<const TprmTypedCell*>(FDescriptorCol->GetCells(vRow));
    if (cell == nullptr || cell->DataString().empty()) return nullptr;
    return FDscList->Find(cell->GetAsData());
}

TprmColDataType TvqeDscDataGrid::RowDataType(Integer vRow) const {
    const TvqeDscItem* dsc = RowDscItem(vRow);
    const TvqeDscTypeItem* type = dsc != nullptr ? dsc->DscTypeItem() : nullptr;
    return type == nullptr ? cdtNone : type->ColDataType();
}

bool TvqeBaseDescriptorsGrid::HasDscNotEmpty() const {
    for (Integer row = 0; row < RowCount(); ++row)
        if (const TvqeDscItem* dsc = RowDscItem(row); dsc != nullptr && dsc->DscNotEmpty) return true;
    return false;
}

TvqeDscValueRow TvqeBaseDescriptorsGrid::ValueRow(Integer vRow) const {
    TvqeDscValueRow item;
    if (FDescriptorCol == nullptr || FValueCol == nullptr) return item;
    if (const auto* dsc = dynamic_cast<const TprmTypedCell*>(FDescriptorCol->GetCells(vRow)))
        item.Descriptor = dsc->GetAsData();
    if (const auto* value = dynamic_cast<const TprmTypedCell*>(FValueCol->GetCells(vRow))) {
        // A Boolean row always has a value: "True" or "False".
        item.Text = value->GetAsString();
        item.Data = value->DataString();
    }
    return item;
}

// Blank rows get an entry too, so an index in the result is also the row's number.
// ActiveRowIsEmpty, the compare lookup in CreateVQLDscDataList and the captions in
// DoInitPostValidators count on that.
std::vector<TvqeDscValueRow> TvqeBaseDescriptorsGrid::ValueRows() const {
    std::vector<TvqeDscValueRow> rows;
    if (FDescriptorCol == nullptr || FValueCol == nullptr) return rows;
    for (Integer row = 0; row < RowCount(); ++row)
        rows.push_back(ValueRow(row));
    return rows;
}

std::unique_ptr<TvqlDSCDataList> TvqeBaseDescriptorsGrid::CreateVQLDscDataList() const {
    auto list = std::make_unique<TvqlDSCDataList>();
    const std::vector<TvqeDscValueRow> rows = ValueRows();
    for (size_t row = 0; row < rows.size(); ++row) {
        const TprmGridCell* compare =
            FCompareCol != nullptr ? FCompareCol->GetCells(static_cast<Integer>(row)) : nullptr;
        list->Add(rows[row].Descriptor, rows[row].Text, rows[row].Data, compare != nullptr ? compare->GetAsData() : 0);
    }
    return list;
}

std::string TvqeBaseDescriptorsGrid::VQLString() const {
    return CreateVQLDscDataList()->GetAsString();
}

void TvqeBaseDescriptorsGrid::SetVQLString(const std::string& Value) {
    TvqlDSCDataList list;
    list.SetAsString(Value);
    if (FDescriptorCol == nullptr || FValueCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    const TvqeDescriptorsList& dscs = DscList();
    for (Integer i = 0; i < list.Count(); ++i) {
        const TvqlDataItem& item = *list.Items(i);
        SetActiveRow(i);
        const TvqeDscItem* dsc = item.ID() != 0 ? dscs.Find(item.ID()) : nullptr;
        // The row was already chosen from i, so a zero or unknown ID does not shift the items
        // after it: if item 1 is unknown, item 2 still goes to row 2.
        if (dsc == nullptr) continue;
        // The name comes from the loaded list, so a renamed descriptor shows its present name,
        // while the value's data and text are taken from the string.
        FDescriptorCol->SetDataStringInfo(std::to_string(item.ID()), dsc->DscName);
        FValueCol->SetDataStringInfo(item.ValueData(), item.Value());
        if (FCompareCol != nullptr) FCompareCol->SetAsData(item.Compare());
    }
}

void TvqeBaseDescriptorsGrid::LoadDefaults() {
    if (FValueCol == nullptr) return;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TvqeDscItem* dsc = RowDscItem(row);
        if (dsc == nullptr) continue;
        SetActiveRow(row);
        // Replaces whatever the cell holds, even with an empty default, so DoReadDescriptors calls
        // this for new records alone.
        FValueCol->SetAsString(dsc->DscDefault);
    }
}

void TvqeDscDataGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    DoReadDescriptors(vID, vParams);
}

void TvqeDscDataGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    FRecordID = vID;
    (void)DscList();
    // The tests on GUID and record stand in the join's "on" part. In a "where" clause they would
    // drop the descriptors with no stored value, which here come back with nulls. A descriptor
    // with two stored values gives two rows.
    const std::vector<std::string> guids = DscGuids();
    // Named as the columns' fields.
    std::string sql = "select d.\"DscID\", d.\"DscName\", v.\"DscdValue\" as \"DscValue\", v.\"DscdText\"\r\n"
                      "from \"Descriptors\" d\r\n"
                      "left join \"viewDscData\" v on v.\"DscdGuid\" = ?DscdGuid and v.\"DscdDescriptor\" = "
                      "d.\"DscID\" and v.\"DscdID\" = ?DscdID\r\n";
    if (FDscGroup != 0)
        sql += "inner join \"DscGroups\" g on g.\"DcgID\" = ?DcgID and d.\"DscID\" = any(g.\"DcgItems\")\r\n";
    if (!guids.empty()) sql += "where d.\"DscGuids\" && cast(?DscGuids as text[])\r\n";
    // "DscID" settles equal indexes and keeps the rows of one descriptor together, and
    // "DscdNumber" orders its values. PostgreSQL sorts nulls last, so descriptors without an index
    // come at the end.
    sql += "order by d.\"DscIndex\", d.\"DscID\", v.\"DscdNumber\"";
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(sql);
    kvFields::WriteAsString(command->Param("DscdGuid"), DoGetDscdGuid());
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    // The same conditions as for the clauses above: a parameter is written just when its ?name was
    // put into the text.
    if (FDscGroup != 0) kvFields::WriteAsInteger(command->Param("DcgID"), FDscGroup);
    if (!guids.empty()) kvFields::WriteAsString(command->Param("DscGuids"), vqeDscData::GuidsArrayText(guids));
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        ReadColumns(*command);
    }
    ShowMultiNames();
    if (TprmDBForm* form = ParentDBForm(); form != nullptr && form->DBState() == dbsNew) LoadDefaults();
}

void TvqeDscDataGrid::ShowMultiNames() {
    // The view shows a multi value as its ids; the row shows the items' names
    // as the multi-list editor does.
    std::vector<Integer> rows;
    TprmIntegerList ids;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TvqeDscItem* dsc = RowDscItem(row);
        const auto* cell = dynamic_cast<const TprmTypedCell*>(FValueCol->GetCells(row));
        // 200 is the multi type, "dscTypMulti" in DscTypeCaptions.
        if (dsc == nullptr || dsc->DscType != 200 || cell == nullptr || cell->DataString().empty()) continue;
        rows.push_back(row);
        ids.Add(prmClasses::TextToIntArray(cell->DataString()));
    }
    // The ids of all multi rows are gathered first, so one query fetches the names for any number
    // of rows, and none runs when there are no ids.
    if (rows.empty() || ids.Count() == 0) return;
    std::map<Integer, std::string> names;
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(
        "select \"DclID\", \"DclName\" from \"DscLists\" where \"DclID\" = any(cast(?IDs as integer[]))");
    kvFields::WriteAsString(command->Param("IDs"), ids.GetAsStringArray());
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        names[kvFields::ReadAsInteger(command->Fields()->Items(0))] = kvFields::ReadAsString(command->Fields()->Items(1));
    for (const Integer row : rows) {
        auto* cell = dynamic_cast<TprmTypedCell*>(FValueCol->GetCells(row));
        std::vector<vqeDBCtrls::TSelectedItem> items;
        // Walking the cell's ids, not the query's result, keeps their order: 7 then 3 shows the
        // name of 7 first. An id not found in "DscLists" is passed over.
        for (const Integer id : prmClasses::TextToIntArray(cell->DataString()))
            if (const auto found = names.find(id); found != names.end()) items.push_back({id, found->second});
        SetActiveRow(row);
        FValueCol->SetAsString(vqeDBCtrls::MultiEditText(items));
    }
}

void TvqeDscDataGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    DoWriteDescriptors(vID, vParams);
}

void TvqeDscDataGrid::DoWriteDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    (void)Writer().WriteDescriptors(vID, DoGetDscdVersion(vID), ValueRows());
}

void TvqeDscDataGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // When NeedDeleteItems says no, nothing is deleted and Writer is not called.
    if (!NeedDeleteItems(vID)) return;
    Writer().DeleteItems(vID, ValueRows(), DoDeleteVisible(), DscGuids());
}

void TvqeDscDataGrid::DoInitPostValidators() {
    std::vector<std::string> captions;
    // One caption per row, blank rows included, so caption n belongs to entry n of ValueRows.
    for (Integer row = 0; row < RowCount(); ++row) captions.push_back(FDescriptorCol->ReadRowValue<std::string>(row));
    const TprmDBForm* form = ParentDBForm();
    // Without a parent form, the ID of the last record read is used.
    Writer().InitPostValidators(form != nullptr ? form->ID() : FRecordID, ValueRows(), captions);
}
