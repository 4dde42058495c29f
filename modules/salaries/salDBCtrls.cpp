#include "modules/salaries/salDBCtrls.h"

#include "modules/salaries/salClasses.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

std::string salDBCtrls::IDToken(Int64 vID) {
    return "[" + std::to_string(vID) + "]";
}

bool salDBCtrls::HasIDToken(const std::string& vText, Int64 vID) {
    return vText.find(IDToken(vID)) != std::string::npos;
}

// ---- look-ups -----------------------------------------------------------------------------------

TAnxTypesEdit::TAnxTypesEdit() {
    SetTableName("AnxTypes");
    KeyField = "AntID";
    NameField = "AntName";
}

TShiftsEdit::TShiftsEdit() {
    SetTableName("Shifts");
    KeyField = "ShfID";
    NameField = "ShfName";
}

TAnnexesEdit::TAnnexesEdit() {
    SetTableName("Annexes");
    KeyField = "AnxID";
    NameField = "AnxName";
}

void TAnnexesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (FAnxType != 0) vGather.FilterNumber(TSQLName("AnxType"), Int64(FAnxType), "=", "and");
    // A class written null is an ordinary annex.
    vGather.FilterCustom("coalesce(%s, 0) = %s",
                         {vGather.DBName(TSQLName("AnxClass")), TSQLText::Trusted(std::to_string(FAnxClass))}, "and");
    if (FLeach == axlAuto)
        vGather.FilterCustom("not coalesce(%s, false)", {vGather.DBName(TSQLName("AnxIsManual"))}, "and");
    else if (FLeach == axlManual)
        vGather.FilterCustom("coalesce(%s, false)", {vGather.DBName(TSQLName("AnxIsManual"))}, "and");
    if (!FFilter.empty())
        vGather.FilterCustom("position('[' || %s || ']' in %s) > 0",
                             {vGather.DBName(TSQLName("AnxID")), prmSQL::SQLStr(FFilter)}, "and");
}

TCalcWaysEdit::TCalcWaysEdit() {
    SetTableName("CalcWays");
    KeyField = "CcwID";
    NameField = "CcwName";
}

TsalFurKindsEdit::TsalFurKindsEdit() {
    SetTableName("FurKinds");
    KeyField = "FurkID";
    NameField = "FurkName";
}

TAttendClocksEdit::TAttendClocksEdit() {
    SetTableName("AttendClocks");
    KeyField = "AttcID";
    NameField = "AttcName";
}

TEmpBarcodesEdit::TEmpBarcodesEdit() {
    SetTableName("viewEmpBarcodes");
    KeyField = "ElmID";
    NameField = "ElmName";
    CodeField = "ElmBarcode";
    ExactFind = true;
}

TsalEmployeeEdit::TsalEmployeeEdit() {
    SetTableName("viewEmployees");
}

void TsalEmployeeEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaAccountsEdit::DoGatherSQL(vGather);
    if (ReadingData() || !FIgnoreReleased) return;
    // A contract without an end date or a to-date does not release its employee.
    vGather.FilterCustom("not coalesce(%s, false)", {vGather.DBName(TSQLName("EmpcIsReleased"))}, "and");
}

void TsalEmployeeEdit::DoAddNew(bool& vDone, const std::string& vText) {
    TvqaAccountsEdit::DoAddNew(vDone, vText);
    if (!vDone) return;
    const Int64 id = Data();
    TsalAgent* agent = salClasses::salAgent();
    if (id == 0 || agent == nullptr) {
        vDone = false;
        return;
    }
    vDone = agent->InsertEmployee(static_cast<Integer>(id));
    // Now an employee, the account is found under its name.
    if (vDone) {
        SetInternalData(0);
        SetData(id);
    }
}

// ---- lists and boxes ----------------------------------------------------------------------------

void TsalAnnexesListBox::Created() {
    TprmListBox::Created();
    SetShowCheckBoxes(true);
}

void TsalAnnexesListBox::Loaded() {
    TprmListBox::Loaded();
    if (!ComponentState().Contains(csDesigning)) FillItems();
}

void TsalAnnexesListBox::FillItems() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    try {
        TSQLGather gather(TSQLName("Annexes"));
        gather.RegisterField({TSQLName("AnxID"), TSQLName("AnxName")});
        gather.RegisterOrder(TSQLName("AnxID"));
        DoGatherSQL(gather);
        const std::string sql = gather.MakeSelectSQL().str();
        std::vector<std::pair<Integer, std::string>> rows;
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
                rows.emplace_back(kvFields::ReadAsInteger(command->Field("AnxID")),
                                  kvFields::ReadAsString(command->Field("AnxName")));
        });
        const prmGrids::TUpdateScope update(*this);
        Items()->Clear();
        for (const auto& [id, name] : rows)
            Items()->Add(name, name, id);
    } catch (const Exception& e) {
        prmClasses::LogWriteln(std::string("TsalAnnexesListBox: ") + e.what());
    }
}

std::string TsalAnnexesListBox::CheckedItems() const {
    std::string text;
    for (Integer i = 0; i < Count(); ++i) {
        const TprmListItem* item = Items()->Items(i);
        if (item->Checked()) text += salDBCtrls::IDToken(item->Tag());
    }
    return text;
}

void TsalAnnexesListBox::SetCheckedItems(const std::string& Value) {
    for (Integer i = 0; i < Count(); ++i) {
        TprmListItem* item = Items()->Items(i);
        item->SetChecked(salDBCtrls::HasIDToken(Value, item->Tag()));
    }
}

void TPrsnAnnexesListBox::DoGatherSQL(TSQLGather& vGather) {
    TsalAnnexesListBox::DoGatherSQL(vGather);
    vGather.FilterNumber(TSQLName("AnxClass"), Int64(salDBCtrls::PersonnelAnnexClass), "=", "and");
}

void TAnxDirectionBox::DoCreateRuntimeItems() {
    Items()->Add(prmLangs::_("غير محدد"), "AnxTypeNone", 0);
    Items()->Add(prmLangs::_("اضافة"), "AnxTypeAddition", 1);
    Items()->Add(prmLangs::_("اقتطاع"), "AnxTypeCutting", -1);
}

void TAttcDevicesBox::DoCreateRuntimeItems() {
    for (const auto& device : salClasses::AttendClockDevices())
        Items()->Add(device->Title(), device->Guid(), 0);
}

void TSalariesMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    // The kinds' options live in their stored data, which the kinds' view does not carry.
    vGather.FilterCustom("%s in (select \"MunID\" from \"Muniments\" where cast(\"MunData\"->'Options'->>"
                         "'MnoIsService' as boolean))",
                         {vGather.DBName(TSQLName("MunID"))}, "and");
}

// ---- report filters -----------------------------------------------------------------------------

void TsalEmpDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqaAccDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = salDBCtrls::EmpDscFilterID;
}

void TsalEmpDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqaAccDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back("Employees");
}

std::unique_ptr<TvqeCustomDscFilter> TsalEmpDscFilter::NewItem() const {
    return rtl::New<TsalEmpDscFilter>();
}

namespace {

void SalFilterData(TSQLFilterData& Data, const char* vName, Integer vID, const char* vEditClass) {
    Data.Name = vName;
    Data.FilterID = vID;
    Data.EditClass = vEditClass;
}

} // namespace

void TsalEmpCalcWayFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    SalFilterData(Data, "EmpCalcWay", salDBCtrls::EmpCalcWayFilterID, "TCalcWaysEdit");
}

void TsalEmpBranchFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    SalFilterData(Data, "EmpBranch", salDBCtrls::EmpBranchFilterID, "TvqaBranchesEdit");
}

void TsalEmpShiftFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    SalFilterData(Data, "EmpShift", salDBCtrls::EmpShiftFilterID, "TShiftsEdit");
}

void TsalFurKindFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    SalFilterData(Data, "FurKind", salDBCtrls::FurKindFilterID, "TsalFurKindsEdit");
}

void TsalAnnexFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    SalFilterData(Data, "Annex", salDBCtrls::AnnexFilterID, "TAnnexesEdit");
}

void TsalPersonnelAnnexFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDataFilter::DoInitSQLFilterData(Data);
    SalFilterData(Data, "PersonnelAnnex", salDBCtrls::PersonnelAnnexFilterID, "TPersonnelAnnexesEdit");
}

void salDBCtrls::RegisterFilters() {
    if (prmSQL::SQLFilterClasses().Find(EmpDscFilterID) != nullptr) return;
    prmSQL::RegisterSQLFilters<TsalEmpDscFilter, TsalEmpCalcWayFilter, TsalEmpBranchFilter, TsalEmpShiftFilter>();
    prmSQL::RegisterSQLFilters<TsalFurKindFilter, TsalAnnexFilter, TsalPersonnelAnnexFilter>();
}

namespace {

struct TsalDBCtrlsRegistrar {
    TsalDBCtrlsRegistrar() { salDBCtrls::RegisterFilters(); }
} salDBCtrlsRegistrar;

} // namespace
