#include "modules/datasync/controls/dasDBCtrls.h"

#include "modules/datasync/records/dasCasioDevices.h"
#include "modules/datasync/records/dasClasses.h"
#include "modules/pos/vqposSyncClasses.h"

#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

template <typename TEdit>
void dasdbcTable(TEdit& vEdit, const char* vTable, const char* vKey, const char* vName, const char* vCode = "") {
    vEdit.SetTableName(vTable);
    vEdit.KeyField = vKey;
    vEdit.NameField = vName;
    vEdit.CodeField = vCode;
}

} // namespace

TDasBarcodesEdit::TDasBarcodesEdit() {
    dasdbcTable(*this, "DasBarcodes", "DbarID", "ElmName", "DbarBarcode");
    BarcodeField.clear();
    ParentField.clear();
    IsBookField.clear();
}

void TDasBarcodesEdit::DoGatherSQL(TSQLGather& vGather) {
    {
        // The element look-up's clauses name the barcode's material (ElmID),
        // not the edit's key.
        const std::string key = KeyField;
        KeyField = "ElmID";
        struct TRestore {
            std::string& Field;
            const std::string Value;
            ~TRestore() { Field = Value; }
        } restore{KeyField, key};
        TvqeElementsEdit::DoGatherSQL(vGather);
    }
    vGather.RegisterJoin("left join \"Elements\" on \"ElmID\" = \"DbarElement\"", true);
}

void TDasBarcodesEdit::DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                                   TSQLGather& vGather) {
    TvqeLookupEdit::DoUpdateSQL(vText, vOffset, vCount, vDroopy, vGather);
}

void TDasBarcodesEdit::DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) {
    TvqeLookupEdit::DoUpdateFindSQL(vField, vGather);
}

TTrvBanksEdit::TTrvBanksEdit() {
    SetTableName("TrvBanks");
}

TTrvPosesEdit::TTrvPosesEdit() {
    dasdbcTable(*this, "TrvPoses", "ShpID", "ShpName");
}

TTrvPointsEdit::TTrvPointsEdit() {
    dasdbcTable(*this, "TrvPoints", "ShptID", "ShptName", "ShpName");
}

void TTrvPointsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    vGather.RegisterJoin("left join \"TrvPoses\" on \"ShpID\" = \"ShptPos\"");
    vGather.RegisterOrder({TSQLName("ShpName"), TSQLName("ShptName")}, false);
}

TvqePosesEdit::TvqePosesEdit() {
    dasdbcTable(*this, "VqePoses", "VqposID", "VqposName", "VqposCode");
    ParentField = "VqposParent";
}

TvqePosBooksEdit::TvqePosBooksEdit() {
    SetLeach(lchRoot);
}

#define DAS_TABLE_EDIT(TEdit, ...)                                                                                     \
    TEdit::TEdit() {                                                                                                   \
        dasdbcTable(*this, __VA_ARGS__);                                                                               \
    }
DAS_TABLE_EDIT(TVqposPayMunimentsEdit, "VqposPayMuniments", "CpmnID", "CpmnName")
DAS_TABLE_EDIT(TVqposPmnGroupsEdit, "CpmnGroups", "CpngID", "CpngName")
DAS_TABLE_EDIT(TVqposRulesEdit, "VqposRules", "CprlID", "CprlName")
DAS_TABLE_EDIT(TVqposTablesEdit, "VqposTables", "CtblID", "CtblName", "CtblCode")
DAS_TABLE_EDIT(TVqposTblGroupsEdit, "CtblGroups", "CtbgID", "CtbgName")
DAS_TABLE_EDIT(TVqposMatPrintersEdit, "VqposMatPrinters", "CpmptID", "CpmptName")
DAS_TABLE_EDIT(TVqposMatGroupsEdit, "CmatGroups", "CmtgID", "CmtgName")
DAS_TABLE_EDIT(TVqposModifiersEdit, "VqposModifiers", "CmodiID", "CmodiName")
DAS_TABLE_EDIT(TCbokResourcesEdit, "CbokResources", "CkrsID", "CkrsName")
DAS_TABLE_EDIT(TdasMobileDevicesEdit, "MobileDevices", "MbdvID", "MbdvName")
#undef DAS_TABLE_EDIT

void TdasMobileDevicesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    vGather.FilterText(TSQLName("MbdvGuid"), FDeviceGuid);
}

void TTrvKindsBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    (void)Items()->Add(std::string(), std::string(), 0);
    (void)Items()->Add(dasClasses::trvKindStr(dasClasses::knNone), std::string(), dasClasses::knNone);
    using namespace dasClasses;
    for (const Integer kind :
         {knSale, knRetSale, knBuy, knRetBuy, knTrans, knReceive, knPay, knSpend, knSaleOrder, knBuyOrder, knOut, knIn})
        (void)Items()->Add(trvKindStr(kind), std::string(), kind);
}

void TvqposMunimentsBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    (void)Items()->Add(std::string(), std::string(), 0);
    for (const Integer kind : {vqposSyncClasses::munSale, vqposSyncClasses::munRetSale, vqposSyncClasses::munBuy,
                               vqposSyncClasses::munRetBuy})
        (void)Items()->Add(vqposSyncClasses::MunCaption(kind), std::string(), kind);
}

void TCasioDevicesBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    const TCasioDevices& devices = CasioDevices();
    for (Integer i = 0; i < devices.Count(); ++i)
        (void)Items()->Add(devices.Items(i)->Title(), devices.Items(i)->ClassGuid(), 0);
}

void TCasioDevicesBox::ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) {
    if (vField == nullptr) return;
    const std::string stored = rtl::LowerCase(kvFields::ReadAsString(vField));
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::LowerCase(Items()->Items(i)->Name()) == stored) {
            Reading([&] { SetItemIndex(i); });
            return;
        }
    TprmDBNameComboBox::ReadData(vID, vCmd, vField);
}
