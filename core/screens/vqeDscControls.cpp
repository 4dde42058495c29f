// The descriptor definition controls (unit vqeDBCtrls).

#include "core/screens/vqeDscControls.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"

#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

namespace vqeDscControls {

const TDscTypeCaption DscTypeCaptions[8] = {
    {0, "dscTypeText", "نص"},      {1, "dscTypeBoolean", "منطقي"}, {2, "dscTypeNumber", "رقم"},
    {3, "dscTypeDate", "تاريخ"},   {4, "dscTypeTime", "وقت"},      {100, "dscTypeList", "لائحة"},
    {200, "dscTypMulti", "متعدد"}, {300, "dscTypElement", "عنصر"},
};

std::string DscTypeCaption(Integer vDscType) {
    for (const TDscTypeCaption& item : DscTypeCaptions)
        if (item.DscType == vDscType) return prmLangs::_(item.Caption);
    return {};
}

} // namespace vqeDscControls

namespace {

// The first item selected, unless there is none.
void SelectFirst(TprmDBComboBox& vBox) {
    if (vBox.Count() > 0) vBox.SetItemIndex(0);
}

// What a new type box does: its field, its items, the first one selected.
void MakeTypeBox(TprmDBComboBox& vBox, const std::string& vFieldText) {
    vBox.SetFieldText(vFieldText);
    vBox.CreateRuntimeItems();
    SelectFirst(vBox);
}

} // namespace

// ---- TvqeDSCTypeBox --------------------------------------------------------------------

TvqeDSCTypeBox::TvqeDSCTypeBox() {
    MakeTypeBox(*this, prmDBCtrls::ConcatFields({"DscType", "DscTypeName", "DscSubTypeName"}));
}

void TvqeDSCTypeBox::Loaded() {
    TprmDBComboBox::Loaded();
    SelectFirst(*this);
}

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

void TvqeDSCTypeBox::SelectType(Integer vType, const std::string& vSubType) {
    const TvqeDscTypeItem* type = vqeDscTypes().FindType(vType);
    std::string name = type != nullptr ? type->TypeName : std::string();
    if (!name.empty() && !vSubType.empty()) name += "." + vSubType;
    if (name.empty() || !SelectByName(name)) SetItemIndex(-1);
}

void TvqeDSCTypeBox::ReadData(Int64, TkvcSQLCommand* vCmd, TkvcField*) {
    if (vCmd == nullptr) return;
    Reading([&] {
        SelectType(kvFields::ReadAsInteger(vCmd->Field("DscType")),
                   kvFields::ReadAsString(vCmd->Field("DscSubTypeName")));
    });
}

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
    TprmDBComboBox::Loaded();
    SelectFirst(*this);
}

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

TkvcSQLTransaction* TvqeDescriptorsTable::GetTransaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Transaction() : nullptr;
}

void TvqeDescriptorsTable::InitDBInfo() {
    SetTableName("Descriptors");
    SetIDFld("DscID");
    SetIDGenName("SeqDscID");
    FDscNameCol = CreateDBColumn<TprmDBStringColumn>("Descriptors", "DscName", 180);
    FDscTypeCol = CreateDBColumn<TvqeDSCTypeDBColumn>("Descriptors", "DscType", 90);
    FDscIndexCol = CreateDBColumn<TprmDBForignColumn>("Descriptors", "DscIndex", 90);
}

void TvqeDescriptorsTable::DoGatherSQL(TSQLGather& vGather) {
    TvqPGTableGrid::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("DscGuids"));
    vGather.AddWhere("\"DscGuids\" && cast(?DscGuids as text[])");
}

void TvqeDescriptorsTable::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    TvqPGTableGrid::DoUpdateParams(vID, vCmd, vState);
    if (TkvcParam* param = vCmd.Params().Param("DscGuids")) param->SetAsString(FDscGuid);
}

void TvqeDescriptorsTable::DoInitRowPostValidators(Integer vRow) {
    TvqPGTableGrid::DoInitRowPostValidators(vRow);
    const std::string name = FDscNameCol->ReadRowValue<std::string>(vRow);
    (void)TprmValidateItem::Create(name.empty(), "يجب تحديد الاسم", vkError);
}

void TvqeDescriptorsTable::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TvqPGTableGrid::DoIndicatorClick(Row, RowObject, Point);
    if (Row < 0 || Row >= RowCount()) return;
    (void)prmEngines::SeedList()->Execute("DescriptorsCard", Columns()->GetRowsTag(Row));
}
