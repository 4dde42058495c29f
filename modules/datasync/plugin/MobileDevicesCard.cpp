#include "modules/datasync/plugin/MobileDevicesCard.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/plugin/EditDeviceReport.h"
#include "modules/datasync/plugin/EditMobileDevice.h"
#include "modules/datasync/plugin/vqssConnectionParams.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <algorithm>
#include <initializer_list>

namespace {

TkvcSQLTransaction& mbdcTransaction() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot use the mobile devices: no user is logged in");
    return *session->Transaction();
}

template <class TColumn>
TColumn* mbdcColumn(TprmCustomGrid& vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, vTitle, vWidth, "");
}

// A modal form the application owns, freed however the call ends.
template <class TForm> struct TmbdcModal {
    TForm* Form = TprmForm::CreateModal<TForm>();
    ~TmbdcModal() { Application()->FreeForm(Form); }
    TForm* operator->() const { return Form; }
};

Integer mbdcRowID(TprmCustomGrid& vGrid) {
    const Integer row = vGrid.CurRow();
    if (row < 0 || row >= vGrid.RowCount()) return 0;
    return static_cast<Integer>(vGrid.Columns()->GetRowsTag(row));
}

} // namespace

// ---------------------------------------------------------------- the card

TMobileDevicesCardForm::TMobileDevicesCardForm()
    : DataGridOwned(rtl::New<TMobileDevicesGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "MobileDevicesCardForm", "الاجهزه", 640, 400, false);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetReadOnly(true);
    DataGrid.SetRowSelect(true);
    DataGrid.SetAlign(alClient);
    IDCol = mbdcColumn<TprmIntegerColumn>(DataGrid, "IDCol", "#", 90);
    NameCol = mbdcColumn<TprmStringColumn>(DataGrid, "NameCol", "الاسم", 170);
    UserNameCol = mbdcColumn<TprmStringColumn>(DataGrid, "UserNameCol", "اسم الجهاز", 140);
    DeviceCol = mbdcColumn<TprmStringColumn>(DataGrid, "DeviceCol", "الجهاز", 170);
    SuspendCol = mbdcColumn<TprmBooleanColumn>(DataGrid, "SuspendCol", "متوقف", 60);
    DataGrid.OnDoubleClick = [this] { EditClick(); };
    FindPanel.SetName("FindPanel");
    FindPanel.SetParent(this);
    FindPanel.SetBounds(0, 360, 640, 40);
    FindPanel.SetAlign(alBottom);
    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&FindPanel);
    FindEdit.SetLabelStyle(elsLabel);
    FindEdit.SetLabelWidth(60);
    FindEdit.SetLabelText("بحث");
    FindEdit.SetBounds(8, 8, 320, 24);
    FindEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(FindPanel, false);
}

TMobileDevicesCardForm::~TMobileDevicesCardForm() {
    BeforeDestruction();
    DataGrid.OnDoubleClick = nullptr;
    FindEdit.OnChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FindEdit, &FindPanel, &DataGrid})
        control->SetParent(nullptr);
}

void TMobileDevicesCardForm::DoParamsUpdated() {
    TdasForm::DoParamsUpdated();
    FDeviceGuid = prmClasses::ParamAsString(Params()->ItemOfName("DeviceGuid"));
    BuildLinks();
    Reload();
}

void TMobileDevicesCardForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    if (FDeviceGuid.empty()) return;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { RefreshClick(); });
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditClick(); });
    (void)RegisterToolLink("حذف", [this](TToolLink*) { DeleteClick(); });
    (void)RegisterToolLink("تفعيل اجهزه", [this](TToolLink*) { ActivateDevicesClick(); });
    (void)RegisterToolLink("الغاء تفعيل اجهزه", [this](TToolLink*) { DeactivateDevicesClick(); });
    (void)RegisterToolLink("استبدال الجهاز", [this](TToolLink*) { ReplaceDeviceClick(); });
    (void)RegisterToolLabel("خيارات");
    (void)RegisterToolLink("بيانات الاتصال", [this](TToolLink*) { EditConnectionClick(); });
    (void)RegisterToolLink("خيارات التقرير", [this](TToolLink*) { EditReportClick(); });
}

void TMobileDevicesCardForm::Reload() {
    if (FDeviceGuid.empty() || vqeSession() == nullptr || vqeSession()->Transaction() == nullptr) return;
    const Integer current = DataGrid.CurRow();
    {
        const prmGrids::TUpdateScope update(DataGrid);
        DataGrid.Clear();
        std::string sql = "select \"MbdvID\", \"MbdvName\", \"MbdvSuspend\", \"MbdvDeviceInfo\", \"MbdvDeviceUserName\" "
                          "from \"MobileDevices\" where \"MbdvGuid\" = ?Guid";
        const std::string find = FindEdit.Text();
        // The text is a bound pattern: a quote in it is only a quote.
        if (!find.empty())
            sql += " and concat_ws(' ', \"MbdvName\", \"MbdvDeviceInfo\", \"MbdvDeviceUserName\") like ?Find";
        sql += " order by \"MbdvID\"";
        std::unique_ptr<TkvcSQLCommand> command = mbdcTransaction().CreateCommand(sql);
        kvFields::WriteAsString(command->Param("Guid"), FDeviceGuid);
        if (!find.empty()) kvFields::WriteAsString(command->Param("Find"), "%" + find + "%");
        Integer row = 0;
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
            const Integer id = kvFields::ReadAsInteger(command->Field("MbdvID"));
            DataGrid.Columns()->GetForceRows(row)->SetTag(id);
            DataGrid.SetActiveRow(row++);
            IDCol->SetAsInteger(id);
            NameCol->SetAsString(kvFields::ReadAsString(command->Field("MbdvName")));
            UserNameCol->SetAsString(kvFields::ReadAsString(command->Field("MbdvDeviceUserName")));
            DeviceCol->SetAsString(kvFields::ReadAsString(command->Field("MbdvDeviceInfo")));
            SuspendCol->SetAsBoolean(kvFields::ReadAsBoolean(command->Field("MbdvSuspend")));
        }
    }
    if (DataGrid.RowCount() > 0) DataGrid.SetCurRow(std::clamp(current, 0, DataGrid.RowCount() - 1));
}

Integer TMobileDevicesCardForm::CurrentID() {
    return mbdcRowID(DataGrid);
}

void TMobileDevicesCardForm::EditClick() {
    const Integer id = CurrentID();
    bool edited = false;
    if (rtl::SameText(FDeviceGuid, "QueryDevice") || rtl::SameText(FDeviceGuid, "ERPDevice"))
        edited = EditMobileDevice::EditQueryDevice(id);
    else if (rtl::SameText(FDeviceGuid, "BillDevice"))
        edited = EditMobileDevice::EditBillDevice(id);
    if (edited) Reload();
}

void TMobileDevicesCardForm::DeleteClick() {
    const Integer id = CurrentID();
    if (id == 0 || !prmEngines::MsgWarning(MobileDevicesCard::DeleteQuestion)) return;
    if (TdasAgent* agent = dasClasses::dasAgent())
        prmDB::TRExecute(mbdcTransaction(), [&] { agent->DeleteMobileDevice(id); });
    Reload();
}

void TMobileDevicesCardForm::ChangeSuspend(bool vState) {
    std::string message =
        prmLangs::_(vState ? MobileDevicesCard::ActivateQuestion : MobileDevicesCard::DeactivateQuestion);
    std::vector<Integer> ids;
    for (Integer row = 0; row < DataGrid.RowCount(); ++row) {
        DataGrid.SetActiveRow(row);
        if (SuspendCol->AsBoolean() != vState) continue;
        ids.push_back(static_cast<Integer>(DataGrid.Columns()->GetRowsTag(row)));
        if (ids.size() > MobileDevicesCard::ListedDevices) continue;
        message += rtl::Format("\r%s %s", {NameCol->GetText(row), DeviceCol->GetText(row)});
        if (ids.size() == MobileDevicesCard::ListedDevices) message += "\r..............";
    }
    if (ids.empty()) return;
    if (!prmEngines::MsgYes(message + "{$t-}")) return;
    // All of them or none: one level of the session's transaction.
    TkvcSQLTransaction& transaction = mbdcTransaction();
    prmDB::TRExecute(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction.CreateCommand("update \"MobileDevices\" set \"MbdvSuspend\" = ?Suspend where \"MbdvID\" = ?ID");
        for (const Integer id : ids) {
            kvFields::WriteAsBoolean(command->Param("Suspend"), !vState);
            kvFields::WriteAsInteger(command->Param("ID"), id);
            (void)command->Execute(false);
        }
    });
    Reload();
}

void TMobileDevicesCardForm::ReplaceDeviceClick() {
    const Integer id = CurrentID();
    if (id == 0) return;
    const Integer chosen = MobileDevicesCard::SelectMobileDevice(FDeviceGuid);
    if (chosen == 0 || chosen == id) return;
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) return;
    const TMobileDevicesRec by = agent->LookupDeviceItem(chosen);
    if (by.ID == 0) return;
    const Integer row = DataGrid.CurRow();
    const std::string question = prmLangs::_(MobileDevicesCard::ReplaceQuestion) + "\r" + NameCol->GetText(row) + " " +
                                 DeviceCol->GetText(row) + "\r" + by.Name + " " + by.DeviceInfo + "{$t-}";
    if (!prmEngines::MsgWarning(question)) return;
    prmDB::TRExecute(mbdcTransaction(), [&] { agent->ReplaceMobileDevice(id, chosen); });
    Reload();
    (void)prmEngines::MsgInformation(MobileDevicesCard::DoneMessage);
}

void TMobileDevicesCardForm::EditConnectionClick() {
    if (!FDeviceGuid.empty()) (void)vqssConnectionParams::EditConnectionParams(FDeviceGuid);
}

void TMobileDevicesCardForm::EditReportClick() {
    (void)EditDeviceReport::EditDeviceReport();
}

// ---------------------------------------------------------------- the picker

TSelectMobileDevicesForm::TSelectMobileDevicesForm()
    : DataGridOwned(rtl::New<TMobileDevicesGrid>()), DataGrid(*DataGridOwned) {
    vqeDialogControls::Frame(*this, "SelectMobileDevicesForm", "تفعيل اجهزه", 480, 320, false);
    DataGrid.SetName("DataGrid");
    DataGrid.SetParent(this);
    DataGrid.SetCaption("الاجهزه");
    DataGrid.SetReadOnly(true);
    DataGrid.SetRowSelect(true);
    DataGrid.SetAlign(alClient);
    NameCol = mbdcColumn<TprmStringColumn>(DataGrid, "NameCol", "Name", 180);
    DeviceCol = mbdcColumn<TprmStringColumn>(DataGrid, "DeviceCol", "Device", 220);
    DataGrid.OnDoubleClick = [this] { SetModalResult(mrOk); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TSelectMobileDevicesForm::~TSelectMobileDevicesForm() {
    BeforeDestruction();
    DataGrid.OnDoubleClick = nullptr;
    DataGrid.SetParent(nullptr);
}

void TSelectMobileDevicesForm::Load(const std::string& vGuid) {
    const prmGrids::TUpdateScope update(DataGrid);
    DataGrid.Clear();
    std::unique_ptr<TkvcSQLCommand> command =
        mbdcTransaction().CreateCommand("select \"MbdvID\", \"MbdvDeviceUserName\", \"MbdvDeviceInfo\" from "
                                        "\"MobileDevices\" where \"MbdvGuid\" = ?Guid order by \"MbdvID\"");
    kvFields::WriteAsString(command->Param("Guid"), vGuid);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        DataGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInteger(command->Field("MbdvID")));
        DataGrid.SetActiveRow(row++);
        NameCol->SetAsString(kvFields::ReadAsString(command->Field("MbdvDeviceUserName")));
        DeviceCol->SetAsString(kvFields::ReadAsString(command->Field("MbdvDeviceInfo")));
    }
}

Integer TSelectMobileDevicesForm::SelectedDevice() {
    return mbdcRowID(DataGrid);
}

Integer MobileDevicesCard::SelectMobileDevice(const std::string& vGuid) {
    const TmbdcModal<TSelectMobileDevicesForm> form;
    form->UpdateParams(prmClasses::MakeParams());
    form->BuildLinks();
    form->Load(vGuid);
    if (form->ShowModal() != mrOk) return 0;
    return form->SelectedDevice();
}
