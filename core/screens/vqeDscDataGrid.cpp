#include "core/screens/vqeDscDataGrid.h"

#include "framework/objects/prmClassesLists.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkGraphics.h"

// --- columns ------------------------------------------------------------------------------

TvqeDescriptorCol::TvqeDescriptorCol() {
    SetCellColor(tkGraphics::RGB(231, 232, 180));
    SetReadOnly(true);
}

Integer TvqeDescriptorCol::DscType(Integer vID) const {
    auto* grid = dynamic_cast<TvqeDscDataGrid*>(Grid());
    if (grid == nullptr) return -1;
    return grid->DscList().DscType(vID);
}

Integer TvqeDescriptorCol::RowDscType(Integer vRow) const {
    const auto* cell = dynamic_cast<const TprmTypedCell*>(GetCells(vRow));
    if (cell == nullptr || cell->DataString().empty()) return -1;
    return DscType(cell->GetAsData());
}

TprmColDataType TvqeDscValueCol::ColDataType(Integer Row) const {
    const auto* grid = dynamic_cast<const TvqeDscDataGrid*>(Grid());
    return grid == nullptr ? cdtNone : grid->RowDataType(Row);
}

// --- the grid -----------------------------------------------------------------------------

TvqeDscDataGrid::TvqeDscDataGrid() = default;
TvqeDscDataGrid::~TvqeDscDataGrid() = default;

void TvqeDscDataGrid::InitDBInfo() {
    SetTableName("DscData");
    SetIDFld("DscdID");
    FDescriptorCol = TprmCustomColumn::AutoCreate<TvqeDescriptorCol>(this, "DescriptorCol", "الواصف", 140, "");
    FValueCol = TprmCustomColumn::AutoCreate<TvqeDscValueCol>(this, "ValueCol", "القيمة", 320, "");
}

const TvqeDescriptorsList& TvqeDscDataGrid::DscList() {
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
    if (!FWriter) FWriter = std::make_unique<TvqeDscDataWriter>(*Transaction(), DscList(), DoGetDscdGuid());
    FWriter->SetSaveEmptyDescriptors(DoSaveEmptyDescriptors());
    return *FWriter;
}

const TvqeDscItem* TvqeDscDataGrid::RowDscItem(Integer vRow) const {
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

bool TvqeDscDataGrid::HasDscNotEmpty() const {
    for (Integer row = 0; row < RowCount(); ++row)
        if (const TvqeDscItem* dsc = RowDscItem(row); dsc != nullptr && dsc->DscNotEmpty) return true;
    return false;
}

std::vector<TvqeDscValueRow> TvqeDscDataGrid::ValueRows() const {
    std::vector<TvqeDscValueRow> rows;
    for (Integer row = 0; row < RowCount(); ++row) {
        const auto* dsc = dynamic_cast<const TprmTypedCell*>(FDescriptorCol->GetCells(row));
        const auto* value = dynamic_cast<const TprmTypedCell*>(FValueCol->GetCells(row));
        TvqeDscValueRow item;
        if (dsc != nullptr) item.Descriptor = dsc->GetAsData();
        if (value != nullptr) {
            // A Boolean row always has a value: "True" or "False".
            item.Text = value->GetAsString();
            item.Data = value->DataString();
        }
        rows.push_back(std::move(item));
    }
    return rows;
}

std::unique_ptr<TvqlDSCDataList> TvqeDscDataGrid::CreateVQLDscDataList() const {
    auto list = std::make_unique<TvqlDSCDataList>();
    for (const TvqeDscValueRow& row : ValueRows()) list->Add(row.Descriptor, row.Text, row.Data);
    return list;
}

std::string TvqeDscDataGrid::VQLString() const {
    return CreateVQLDscDataList()->GetAsString();
}

void TvqeDscDataGrid::SetVQLString(const std::string& Value) {
    TvqlDSCDataList list;
    list.SetAsString(Value);
    const prmGrids::TUpdateScope update(*this);
    Clear();
    const TvqeDescriptorsList& dscs = DscList();
    for (Integer i = 0; i < list.Count(); ++i) {
        const TvqlDataItem& item = *list.Items(i);
        SetActiveRow(i);
        const TvqeDscItem* dsc = item.ID() != 0 ? dscs.Find(item.ID()) : nullptr;
        if (dsc == nullptr) continue;
        FDescriptorCol->SetDataStringInfo(std::to_string(item.ID()), dsc->DscName);
        FValueCol->SetDataStringInfo(item.ValueData(), item.Value());
    }
}

void TvqeDscDataGrid::LoadDefaults() {
    for (Integer row = 0; row < RowCount(); ++row) {
        const TvqeDscItem* dsc = RowDscItem(row);
        if (dsc == nullptr) continue;
        SetActiveRow(row);
        FValueCol->SetAsString(dsc->DscDefault);
    }
}

void TvqeDscDataGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    DoReadDescriptors(vID, vParams);
}

void TvqeDscDataGrid::DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    FRecordID = vID;
    (void)DscList();
    const std::vector<std::string> guids = DscGuids();
    std::string sql = "select d.\"DscID\", d.\"DscName\", v.\"DscdValue\", v.\"DscdText\"\r\n"
                      "from \"Descriptors\" d\r\n"
                      "left join \"viewDscData\" v on v.\"DscdGuid\" = ?DscdGuid and v.\"DscdDescriptor\" = "
                      "d.\"DscID\" and v.\"DscdID\" = ?DscdID\r\n";
    if (FDscGroup != 0)
        sql += "inner join \"DscGroups\" g on g.\"DcgID\" = ?DcgID and d.\"DscID\" = any(g.\"DcgItems\")\r\n";
    if (!guids.empty()) sql += "where d.\"DscGuids\" && cast(?DscGuids as text[])\r\n";
    sql += "order by d.\"DscIndex\", d.\"DscID\", v.\"DscdNumber\"";
    std::unique_ptr<TkvcSQLCommand> command = Transaction()->CreateCommand(sql);
    kvFields::WriteAsString(command->Param("DscdGuid"), DoGetDscdGuid());
    kvFields::WriteAsInt64(command->Param("DscdID"), vID);
    if (FDscGroup != 0) kvFields::WriteAsInteger(command->Param("DcgID"), FDscGroup);
    if (!guids.empty()) kvFields::WriteAsString(command->Param("DscGuids"), vqeDscData::GuidsArrayText(guids));
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        FDescriptorCol->SetDataStringInfo(kvFields::ReadAsString(command->Fields()->Items(0)),
                                          kvFields::ReadAsString(command->Fields()->Items(1)));
        FValueCol->SetDataStringInfo(kvFields::ReadAsString(command->Fields()->Items(2)),
                                     kvFields::ReadAsString(command->Fields()->Items(3)));
    }
    if (TprmDBForm* form = ParentDBForm(); form != nullptr && form->DBState() == dbsNew) LoadDefaults();
}

void TvqeDscDataGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    DoWriteDescriptors(vID, vParams);
}

void TvqeDscDataGrid::DoWriteDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    (void)Writer().WriteDescriptors(vID, DoGetDscdVersion(vID), ValueRows());
}

void TvqeDscDataGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    if (!NeedDeleteItems(vID)) return;
    Writer().DeleteItems(vID, ValueRows(), DoDeleteVisible(), DscGuids());
}

void TvqeDscDataGrid::DoInitPostValidators() {
    std::vector<std::string> captions;
    for (Integer row = 0; row < RowCount(); ++row) captions.push_back(FDescriptorCol->ReadRowValue<std::string>(row));
    const TprmDBForm* form = ParentDBForm();
    Writer().InitPostValidators(form != nullptr ? form->ID() : FRecordID, ValueRows(), captions);
}
