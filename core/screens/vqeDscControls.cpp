// The descriptor definition controls (unit vqeDBCtrls).

#include "core/screens/vqeDscControls.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include <algorithm>

namespace vqeDscControls {

// The bound 8 stands in the header too, so a new type means changing both. With fewer entries than
// the bound the rest would be zero-filled, and their null Caption would reach the loops over this
// table.
const TDscTypeCaption DscTypeCaptions[8] = {
    {0, "dscTypeText", "نص"},      {1, "dscTypeBoolean", "منطقي"}, {2, "dscTypeNumber", "رقم"},
    {3, "dscTypeDate", "تاريخ"},   {4, "dscTypeTime", "وقت"},      {100, "dscTypeList", "لائحة"},
    {200, "dscTypMulti", "متعدد"}, {300, "dscTypElement", "عنصر"},
};

// Searches by number, not by position: 100 stands at index 5 and gives the translated "لائحة",
// while 5 matches no entry and gives "".
std::string DscTypeCaption(Integer vDscType) {
    for (const TDscTypeCaption& item : DscTypeCaptions)
        if (item.DscType == vDscType) return prmLangs::_(item.Caption);
    return {};
}

} // namespace vqeDscControls

namespace {

// The first item selected, unless there is none.
void SelectFirst(TvqeDBComboBox& vBox) {
    if (vBox.Count() > 0) vBox.SetItemIndex(0);
}

// What a new type box does: its field, its items, the first one selected.
void MakeTypeBox(TvqeDBComboBox& vBox, const std::string& vFieldText) {
    // Called from the constructors of the two box classes themselves, because a virtual call made
    // in a base constructor would not reach their DoCreateRuntimeItems. The items have to exist
    // before the first one is selected.
    vBox.SetFieldText(vFieldText);
    vBox.CreateRuntimeItems();
    SelectFirst(vBox);
}

// The check list's headers in words rather than its field names.
void CaptionCheckList(TvqeArrayDBGrid& vGrid) {
    vGrid.CheckedCol()->SetCaption(prmLangs::_("تحديد"));
    vGrid.NameCol()->SetCaption(prmLangs::_("الاسم"));
}

} // namespace

// ---- TvqeDSCTypeBox --------------------------------------------------------------------

TvqeDSCTypeBox::TvqeDSCTypeBox() {
    MakeTypeBox(*this, prmDBCtrls::ConcatFields({"DscType", "DscTypeName", "DscSubTypeName"}));
}

// The base call makes the items again, so the selection from the constructor has to be repeated,
// and after that call, not before it.
void TvqeDSCTypeBox::Loaded() {
    TvqeDBComboBox::Loaded();
    SelectFirst(*this);
}

// The GUID goes in as the item's name because SelectedType and SelectType find items by it. The
// number in the tag would not do, as a type shares it with its sub-types.
void TvqeDSCTypeBox::DoCreateRuntimeItems() {
    const TvqeDscTypes& types = vqeDscTypes();
    for (Integer i = 0; i < types.Count(); ++i) {
        const TvqeDscTypeItem& item = types.Items(i);
        Items()->Add(item.Title(), item.Guid(), item.DscType);
    }
}

const TvqeDscTypeItem* TvqeDSCTypeBox::SelectedType() const {
    if (ItemIndex() < 0) return nullptr;
    return vqeDscTypes().FindType(SelectedName());
}

// The number is turned into the registered TypeName and the sub-type is joined to it with a dot:
// type 0 with "Phone" gives "Text.Phone". If no item has that name, the old selection is dropped,
// with no fallback to the plain type.
void TvqeDSCTypeBox::SelectType(Integer vType, const std::string& vSubType) {
    const TvqeDscTypeItem* type = vqeDscTypes().FindType(vType);
    std::string name = type != nullptr ? type->TypeName : std::string();
    if (!name.empty() && !vSubType.empty()) name += "." + vSubType;
    if (name.empty() || !SelectByName(name)) SetItemIndex(-1);
}

// "DscTypeName" is not read, since the number already leads to the name through vqeDscTypes.
// Without a command the selection stays as it was.
void TvqeDSCTypeBox::ReadData(Int64, TkvcSQLCommand* vCmd, TkvcField*) {
    if (vCmd == nullptr) return;
    Reading([&] {
        SelectType(kvFields::ReadAsInteger(vCmd->Field("DscType")),
                   kvFields::ReadAsString(vCmd->Field("DscSubTypeName")));
    });
}

// With no selection the number written is 0, which is also Text's number, so the empty
// "DscTypeName" is what tells the two apart.
void TvqeDSCTypeBox::WriteData(Int64, TkvcSQLCommand* vCmd, TkvcParam*, TkvcSQLTransaction*) {
    const TvqeDscTypeItem* type = SelectedType();
    kvFields::WriteAsInteger(vCmd != nullptr ? vCmd->Param("DscType") : nullptr, type ? type->DscType : 0);
    kvFields::WriteAsString(vCmd != nullptr ? vCmd->Param("DscTypeName") : nullptr, type ? type->TypeName : "");
    kvFields::WriteAsString(vCmd != nullptr ? vCmd->Param("DscSubTypeName") : nullptr, type ? type->SubTypeName : "");
}

// ---- TvqeDSCTypeBox1 -------------------------------------------------------------------

TvqeDSCTypeBox1::TvqeDSCTypeBox1() {
    MakeTypeBox(*this, "DscType");
}

void TvqeDSCTypeBox1::Loaded() {
    TvqeDBComboBox::Loaded();
    SelectFirst(*this);
}

// The items come from the fixed table, not from vqeDscTypes, so this box offers no sub-types and
// names its items "dscTypeText" and the like.
void TvqeDSCTypeBox1::DoCreateRuntimeItems() {
    for (const vqeDscControls::TDscTypeCaption& item : vqeDscControls::DscTypeCaptions)
        Items()->Add(prmLangs::_(item.Caption), item.Name, item.DscType);
}

// ---- TvqeDSCTypeDBColumn ---------------------------------------------------------------

TvqeDSCTypeDBColumn::TvqeDSCTypeDBColumn() {
    SetCellClass(prmGrids::CellClassOf<TvqeDSCTypeCell>());
}

std::unique_ptr<TprmCustomEdit> TvqeDSCTypeDBColumn::DoCreateprmEdit() {
    return std::make_unique<TvqeDSCTypeBox>();
}

void TvqeDSCTypeDBColumn::ShowEdit() {
    if (TvqeDSCTypeBox* box = TypeBox()) box->SetTag(AsInteger());
    TprmDBIntegerColumn::ShowEdit();
}

void TvqeDSCTypeDBColumn::DoAcceptEdit() {
    if (TvqeDSCTypeBox* box = TypeBox()) SetAsInteger(box->Tag());
}

// ---- TvqeDescriptorsTable --------------------------------------------------------------

void TvqeDescriptorsTable::SetDscGuid(const std::string& Value) {
    FDscGuid = Value;
    if (Transaction() != nullptr) ReadGrid();
}

void TvqeDescriptorsTable::DoInitDBInfo() {
    SetTableName("Descriptors");
    SetIDFld("DscID");
    SetIDGenName("SeqDscID");
    FDscNameCol = CreateDBColumn<TprmDBStringColumn>("Descriptors", "DscName", 180);
    FDscTypeCol = CreateDBColumn<TvqeDSCTypeDBColumn>("Descriptors", "DscType", 90);
    FDscIndexCol = CreateDBColumn<TprmDBForignColumn>("Descriptors", "DscIndex", 90);
}

// Registering "DscGuids" puts the column into the statement. The && operator keeps rows whose
// array shares an element with the parameter: "{Contacts}" matches a row with {Contacts,Staff}. A
// row with a null array is left out.
void TvqeDescriptorsTable::DoGatherSQL(TSQLGather& vGather) {
    TvqeTableGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("DscGuids"));
    vGather.AddWhere("\"DscGuids\" && cast(?DscGuids as text[])");
}

void TvqeDescriptorsTable::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqeTableGrid::DoUpdateParams(vID, vCmd, vState);
    // A statement need not contain this parameter, hence the test before it is written.
    if (TkvcParam* param = vCmd.Params().Param("DscGuids")) param->SetAsString(FDscGuid);
}

void TvqeDescriptorsTable::DoInitRowPostValidators(Integer vRow) {
    TvqeTableGrid::DoInitRowPostValidators(vRow);
    const std::string name = FDscNameCol->ReadRowValue<std::string>(vRow);
    (void)TprmValidateItem::Create(name.empty(), "يجب تحديد الاسم", vkError);
}

void TvqeDescriptorsTable::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqeTableGrid::DoIndicatorClick(Row, RowObject, Point);
    if (Row < 0 || Row >= RowCount()) return;
    (void)prmEngines::SeedList()->Execute("DescriptorsCard", Columns()->GetRowsTag(Row));
}

// ---- TvqeDscListsGrid ------------------------------------------------------------------

TvqeDscListsGrid::TvqeDscListsGrid() {
    SetShowFooter(false);
}

void TvqeDscListsGrid::DoInitDBInfo() {
    SetTableName("DscLists");
    SetIDFld("DclDescriptor");
    FNameCol = CreateDBColumn<TprmDBStringColumn>("DscLists", "DclName", 180);
}

// "DclNumber" has no grid column, so it is registered here; the order and the parameter set in
// DoWriteRow depend on it.
void TvqeDscListsGrid::DoGatherSQL(TSQLGather& vGather) {
    TvqeDBGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("DclNumber"));
    vGather.RegisterOrder(TSQLName("DclNumber"));
}

// The number follows from the row's place: row 0 writes 1, row 4 writes 5. Reading sorts by it, so
// the rows come back in the order written.
void TvqeDscListsGrid::DoWriteRow(Integer vIndex, TkvcSQLCommand& vCmd) {
    TvqeDBGrid::DoWriteRow(vIndex, vCmd);
    if (TkvcParam* param = vCmd.Params().Param("DclNumber")) param->SetAsInteger(vIndex + 1);
}

// ---- TvqeDscListsTree ------------------------------------------------------------------

TvqeDscListsTree::TvqeDscListsTree() {
    TableName = "DscLists";
    FieldKey = "DclID";
    FieldParent = "DclParent";
    FieldText = "DclName";
}

// The filter is added when the statement is gathered. SetDescriptor just stores its number, so a
// tree already read shows the new descriptor's items after its next read.
void TvqeDscListsTree::DoGatherSQL(TSQLGather& vGather) {
    TvqeDBTree::DoGatherSQL(vGather);
    if (FDescriptor != 0) vGather.FilterNumber(TSQLName("DclDescriptor"), Int64(FDescriptor), "=", "and");
}

// ---- TvqeDscItemsGrid ------------------------------------------------------------------

TvqeDscItemsGrid::TvqeDscItemsGrid() {
    SetDenyAppend(true);
    SetRowSelect(true);
    SetAllowMoveRows(true);
}

void TvqeDscItemsGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    SetDataField("DcgItems");
    CodeCol()->SetVisible(false);
    CaptionCheckList(*this);
}

void TvqeDscItemsGrid::SetDscGuid(const std::string& Value) {
    // The class is one plain GUID such as "Contacts", tested with any(), not array text such as
    // "{Contacts}", which the descriptors table takes. The old descriptors are cleared first, so
    // without a transaction or a class the former ones do not stay on show.
    FDscGuid = Value;
    FDescriptors.clear();
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction != nullptr && !FDscGuid.empty())
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
                "select \"DscID\", \"DscName\" from \"Descriptors\" where cast(?Guid as text) = any(\"DscGuids\") "
                "order by \"DscID\"");
            kvFields::WriteAsString(command->Param("Guid"), FDscGuid);
            for (bool row = command->Execute(true); row; row = command->Next())
                FDescriptors.emplace_back(kvFields::ReadAsInt64(command->Field("DscID")),
                                          kvFields::ReadAsString(command->Field("DscName")));
        });
    InitGridData();
}

void TvqeDscItemsGrid::DoInitGridData() {
    for (const auto& [id, name] : FDescriptors) {
        AddItem(id, {}, name);
        Columns()->GetForceRows(RowCount() - 1)->SetName(name);
    }
}

// Both ends are tested before anything moves: on row 0 a step of -1 gives target -1 and the call
// returns. The order of the checked rows is part of the stored value, so a move marks the grid
// modified even with no check mark changed.
void TvqeDscItemsGrid::MoveCurrentRow(Integer vStep) {
    const Integer row = CurRow();
    const Integer target = row + vStep;
    if (row < 0 || row >= RowCount() || target < 0 || target >= RowCount()) return;
    Columns()->MoveRow(row, target);
    SetCurRow(target);
    SetModified(true);
}

// ---- TvqeDscGuidsGrid ------------------------------------------------------------------

TvqeDscGuidsGrid::TvqeDscGuidsGrid() = default;

void TvqeDscGuidsGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    SetDataField("DscGuids");
    SetIsNameGrid(true);
    CodeCol()->SetVisible(false);
    CaptionCheckList(*this);
}

// The row's name carries the GUID, which CheckedGuids and SetCheckedGuids read back; the title is
// there for display.
void TvqeDscGuidsGrid::DoInitGridData() {
    const TvqeDscGuids& guids = vqeDscGuids();
    for (Integer i = 0; i < guids.Count(); ++i) {
        const TvqeDscGuidItem& item = guids.Items(i);
        AddItem(0, item.Guid, item.Title());
        Columns()->GetForceRows(RowCount() - 1)->SetName(item.Guid);
    }
}

std::string TvqeDscGuidsGrid::CheckedGuids() {
    std::vector<std::string> names;
    for (Integer row = 0; row < RowCount(); ++row) {
        TprmGridCell* cell = CheckedCol()->GetCells(row);
        if (cell != nullptr && cell->GetAsBoolean()) names.push_back(Columns()->GetForceRows(row)->Name());
    }
    return vqeDBCtrls::ArrayText(names);
}

// Every row is set, to checked or to unchecked, so no mark of an earlier value remains. "{a,b}"
// checks the rows named a and b; an element without a row changes nothing.
void TvqeDscGuidsGrid::SetCheckedGuids(const std::string& Value) {
    const std::vector<std::string> names = vqeClasses::ParseTextArray(Value);
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row) {
        const std::string& name = Columns()->GetForceRows(row)->Name();
        CheckedCol()->GetForceCells(row)->SetAsBoolean(std::find(names.begin(), names.end(), name) != names.end());
    }
}

void TvqeDscGuidsGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams) {
    // The rows are made again before the field is looked at, so a missing or null field does not
    // leave the previous record's marks.
    InitGridData();
    IParamItem* item = vParams ? vParams->ItemOfName("_Field") : nullptr;
    auto* field = item != nullptr ? dynamic_cast<TkvcField*>(item->GetAsObject()) : nullptr;
    if (field != nullptr && !field->GetIsNull()) SetCheckedGuids(kvFields::ReadAsString(field));
}

void TvqeDscGuidsGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams) {
    IParamItem* item = vParams ? vParams->ItemOfName("_Param") : nullptr;
    auto* param = item != nullptr ? dynamic_cast<TkvcParam*>(item->GetAsObject()) : nullptr;
    if (param == nullptr) return;
    const std::string text = CheckedGuids();
    // Empty text is no valid PostgreSQL array literal, so with nothing checked the parameter is
    // cleared instead.
    if (text.empty())
        param->Clear();
    else
        param->SetAsString(text);
}
