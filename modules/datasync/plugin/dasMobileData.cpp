#include "modules/datasync/plugin/dasMobileData.h"

#include "modules/datasync/syncers/mbdvSyncUtils.h"
#include "modules/datasync/plugin/vqposSync.h"
#include "modules/datasync/records/vqfxSyncConsts.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <exception>
#include <initializer_list>
#include <utility>

namespace {

constexpr Integer cmbddWidth = 1000;
constexpr Integer cmbddHeight = 520;

TvqeSession& mbddSession() {
    TvqeSession* session = vqeSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot list the mobile data: no user is logged in");
    return *session;
}

template <class TColumn>
TColumn* mbddColumn(TprmCustomGrid& vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, vTitle, vWidth, "");
}

std::string mbddKeyText(Integer vID, const std::string& vCode, const std::string& vName) {
    if (vID == 0) return {};
    return vCode.empty() ? vName : vCode + " - " + vName;
}

} // namespace

// ---------------------------------------------------------------- the grid

TdasMobileDataGrid::TdasMobileDataGrid() {
    SetReadOnly(true);
    SetRowSelect(true);
}

void TdasMobileDataGrid::DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) {
    TdasGrid::DoIndicatorClick(Row, RowObject, Point);
    if (RowObject != nullptr && OnIndicator) OnIndicator(RowObject->Number());
}

// ---------------------------------------------------------------- the browser

TdasMobileDataForm::TdasMobileDataForm()
    : vqfxDataGridOwned(rtl::New<TdasMobileDataGrid>()), vqfxDataGrid(*vqfxDataGridOwned) {
    vqeDialogControls::Frame(*this, "dasMobileDataForm", "فواتير الجوال", cmbddWidth, cmbddHeight, false);
    SetPosition(poScreenCenter);
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, cmbddWidth, 104);
    TopPanel.SetAlign(alTop);
    DevicesEdit.SetName("DevicesEdit");
    DevicesEdit.SetParent(&TopPanel);
    DevicesEdit.SetLabelStyle(elsLabel);
    DevicesEdit.SetLabelWidth(70);
    DevicesEdit.SetLabelText("الجهاز");
    DevicesEdit.SetBounds(8, 8, 320, 24);
    DevicesEdit.OnDataChanged = [this] { Reload(); };
    AccEdit.SetName("AccEdit");
    AccEdit.SetParent(&TopPanel);
    AccEdit.SetLabelStyle(elsLabel);
    AccEdit.SetLabelWidth(70);
    AccEdit.SetLabelText("الحساب");
    AccEdit.SetLeach(lchChilds);
    AccEdit.SetBounds(8, 38, 320, 24);
    const std::pair<TprmCheckBox*, std::pair<const char*, const char*>> checks[] = {
        {&TodayChk, {"TodayChk", "بيانات اليوم"}},
        {&SyncedChk, {"SyncedChk", "المزامنه"}},
        {&UnSyncedChk, {"UnSyncedChk", "غير المزامنه"}},
        {&IsDeletedChk, {"IsDeletedChk", "المحذوفه"}}};
    Integer index = 0;
    for (const auto& [check, names] : checks) {
        check->SetName(names.first);
        check->SetParent(&TopPanel);
        check->SetCaption(prmLangs::_(names.second));
        check->SetBounds(8 + index * 130, 72, 125, 22);
        check->OnChange = [this] { Reload(); };
        ++index;
    }
    InfoControl.SetName("InfoControl");
    InfoControl.SetParent(&TopPanel);
    InfoControl.SetCaption("معلومات");
    InfoControl.SetBounds(cmbddWidth - 300, 4, 292, 96);
    InfoControl.SetAdaptHeight(true);
    InfoControl.SetLabelWidth(170);

    vqfxDataGrid.SetName("vqfxDataGrid");
    vqfxDataGrid.SetParent(this);
    vqfxDataGrid.SetCaption("البيانات");
    vqfxDataGrid.SetAlign(alClient);
    DeviceNameCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "DeviceNameCol", "الجهاز", 120);
    MunCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "MunCol", "المستند", 120);
    AccountCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "AccountCol", "الحساب", 160);
    TotalCol = mbddColumn<TprmCurrencyColumn>(vqfxDataGrid, "TotalCol", "الاجمالي", 90);
    ItemsCountCol = mbddColumn<TprmIntegerColumn>(vqfxDataGrid, "ItemsCountCol", "العدد", 50);
    CreateDateCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "CreateDateCol", "التاريخ", 140);
    DocCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "DocCol", "الوثيقه", 80);
    NoteCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "NoteCol", "ملاحظات", 100);
    NumberIDCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "NumberIDCol", "رمز العمليه", 90);
    EinvStatusCol = mbddColumn<TprmStringColumn>(vqfxDataGrid, "EinvStatusCol", "الحاله", 90);
    vqfxDataGrid.OnIndicator = [](Integer vJournal) {
        if (TvqeSession* session = vqeSession(); session != nullptr && vJournal != 0) session->RunJournal(vJournal);
    };

    FindPanel.SetName("FindPanel");
    FindPanel.SetParent(this);
    FindPanel.SetBounds(0, cmbddHeight - 36, cmbddWidth, 36);
    FindPanel.SetAlign(alBottom);
    FindEdit.SetName("FindEdit");
    FindEdit.SetParent(&FindPanel);
    FindEdit.SetHint(prmLangs::_("بحث"));
    FindEdit.SetAlignment(eaCenter);
    FindEdit.SetBounds(8, 6, cmbddWidth - 16, 24);
    FindEdit.OnChange = [this] { Reload(); };

    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(TopPanel, false);
    FCreating = false;
}

TdasMobileDataForm::~TdasMobileDataForm() {
    BeforeDestruction();
    FCreating = true;
    DevicesEdit.OnDataChanged = nullptr;
    vqfxDataGrid.OnIndicator = nullptr;
    FindEdit.OnChange = nullptr;
    for (TprmCheckBox* check : {&TodayChk, &SyncedChk, &UnSyncedChk, &IsDeletedChk})
        check->OnChange = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&DevicesEdit, &AccEdit, &TodayChk, &SyncedChk, &UnSyncedChk, &IsDeletedChk,
                                          &InfoControl, &TopPanel, &vqfxDataGrid, &FindEdit, &FindPanel})
        control->SetParent(nullptr);
}

void TdasMobileDataForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TdasForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges != nullptr)
        vPrivileges->CreateItems({"MbdvName", "MbdtAccount", "MbdtCount", "MbdtTotal", "MbdtDoc", "MbdtNote",
                                  "MbdtNumberID", "MbdtCreateDate"});
}

void TdasMobileDataForm::DoStartUp() {
    TdasForm::DoStartUp();
    const std::pair<const char*, TprmCustomColumn*> columns[] = {
        {"MbdvName", DeviceNameCol}, {"MbdtAccount", AccountCol}, {"MbdtCount", ItemsCountCol},
        {"MbdtTotal", TotalCol},     {"MbdtDoc", DocCol},         {"MbdtNote", NoteCol},
        {"MbdtNumberID", NumberIDCol}, {"MbdtCreateDate", CreateDateCol}};
    for (const auto& [privilege, column] : columns)
        column->SetVisible(IsAllow(privilege));
    InfoControl.SetVisible(IsAllow("MbdtTotal"));
    BuildLinks();
    // Today's rows first; the tick lists them.
    FCreating = true;
    TodayChk.SetChecked(true);
    FCreating = false;
    Reload();
}

void TdasMobileDataForm::DoBuildLinks() {
    TdasForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تحديث", [this](TToolLink*) { RefreshClick(); });
    (void)RegisterToolLink("تزامن", [this](TToolLink*) { SyncDataClick(); });
}

void TdasMobileDataForm::Reload() {
    if (FCreating) return;
    TvqeSession& session = mbddSession();
    const prmGrids::TUpdateScope update(vqfxDataGrid);
    vqfxDataGrid.Clear();
    FTotals = {};
    // Whatever fails, the box is rebuilt from what was read.
    struct TInfoScope {
        TdasMobileDataForm& Form;
        ~TInfoScope() {
            Form.InfoControl.Fill([this](TLabelItems& Items) {
                for (size_t kind = 0; kind < Form.FTotals.size(); ++kind)
                    if (Form.FTotals[kind].Hit)
                        Items.CreateMoney(prmLangs::_(vqfxSyncConsts::vqfxMunTitle(static_cast<Integer>(kind))),
                                          Form.FTotals[kind].Total);
            });
        }
    } info{*this};

    TSQLGather gather{TSQLName("MobileData")};
    gather.RegisterField({TSQLName("MbdtID"), TSQLName("MbdtGuid"), TSQLName("MbdtDevice"), TSQLName("MbdtAccount"),
                          TSQLName("MbdtCount"), TSQLName("MbdtTotal"), TSQLName("MbdtDoc"), TSQLName("MbdtNote"),
                          TSQLName("MbdtNumberID"), TSQLName("MbdtCreateDate"), TSQLName("MbdtJournal"),
                          TSQLName("MbdtIsDeleted"), TSQLName("MbdtIsSynced"), TSQLName("ElmCode"),
                          TSQLName("ElmName"), TSQLName("MbdvName"), TSQLName("EinvStatus")});
    gather.RegisterJoin(TSQLText::Trusted("left join \"Accounts\" on \"ElmID\" = \"MbdtAccount\""));
    gather.RegisterJoin(TSQLText::Trusted("left join \"MobileDevices\" on \"MbdvID\" = \"MbdtDevice\""));
    gather.RegisterJoin(TSQLText::Trusted("left join \"EInvoices\" on \"EinvID\" = \"MbdtEInvoice\""));
    const Int64 device = DevicesEdit.Data();
    const Int64 account = AccEdit.Data();
    const std::string find = FindEdit.Text();
    if (device != 0) gather.FilterCustom(TSQLText::Trusted("\"MbdtDevice\" = ?Device"), "and");
    if (account != 0) gather.FilterCustom(TSQLText::Trusted("\"MbdtAccount\" = ?Account"), "and");
    if (IsDeletedChk.Checked()) gather.FilterCustom(TSQLText::Trusted("\"MbdtIsDeleted\""), "and");
    // The text is a bound pattern: a quote in it is only a quote.
    if (!find.empty())
        gather.FilterCustom(TSQLText::Trusted("concat_ws(' ', \"ElmName\", \"MbdtDoc\", \"MbdtNote\", \"MbdtNumberID\") "
                                              "like ?Find"),
                            "and");
    if (TodayChk.Checked())
        gather.FilterCustom(TSQLText::Trusted("\"MbdtCreateDate\" between ?DayStart and ?DayEnd"), "and");
    if (SyncedChk.Checked() != UnSyncedChk.Checked())
        gather.FilterCustom(TSQLText::Trusted(SyncedChk.Checked() ? "\"MbdtJournal\" is not null"
                                                                  : "\"MbdtJournal\" is null"),
                            "and");
    session.FilterDepartments(gather, TSQLName("ElmDepartment"));
    gather.OrderBy = TSQLText::Trusted("\"MbdtCreateDate\" desc, \"MbdtID\" desc");
    std::unique_ptr<TkvcSQLCommand> command = session.Transaction()->CreateCommand(gather.MakeSelectSQL().str());
    if (device != 0) kvFields::WriteAsInteger(command->Param("Device"), static_cast<Integer>(device));
    if (account != 0) kvFields::WriteAsInteger(command->Param("Account"), static_cast<Integer>(account));
    if (!find.empty()) kvFields::WriteAsString(command->Param("Find"), "%" + find + "%");
    if (TodayChk.Checked()) {
        const TDateTime today = rtl::Date();
        kvFields::WriteAsDateTime(command->Param("DayStart"), rtl::StartOfTheDay(today));
        kvFields::WriteAsDateTime(command->Param("DayEnd"), rtl::EndOfTheDay(today));
    }
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TprmRow* gridRow = vqfxDataGrid.Columns()->GetForceRows(row);
        gridRow->SetTag(kvFields::ReadAsInt64(command->Field("MbdtID")));
        gridRow->SetNumber(static_cast<Integer>(kvFields::ReadAsInt64(command->Field("MbdtJournal"))));
        vqfxDataGrid.SetActiveRow(row++);
        const Integer kind = vqfxSyncConsts::vqfxMunID(kvFields::ReadAsString(command->Field("MbdtGuid")));
        const Currency total = kvFields::ReadAsCurrency(command->Field("MbdtTotal"));
        DeviceNameCol->SetAsString(mbddKeyText(kvFields::ReadAsInteger(command->Field("MbdtDevice")), {},
                                               kvFields::ReadAsString(command->Field("MbdvName"))));
        AccountCol->SetAsString(mbddKeyText(kvFields::ReadAsInteger(command->Field("MbdtAccount")),
                                            kvFields::ReadAsString(command->Field("ElmCode")),
                                            kvFields::ReadAsString(command->Field("ElmName"))));
        MunCol->SetAsString(prmLangs::_(vqfxSyncConsts::vqfxMunTitle(kind)));
        TotalCol->SetAsCurrency(total);
        ItemsCountCol->SetAsInteger(kvFields::ReadAsInteger(command->Field("MbdtCount")));
        CreateDateCol->SetAsString(vqposSync::SummaryTime(kvFields::ReadAsDateTime(command->Field("MbdtCreateDate"))));
        DocCol->SetAsString(kvFields::ReadAsString(command->Field("MbdtDoc")));
        NoteCol->SetAsString(kvFields::ReadAsString(command->Field("MbdtNote")));
        NumberIDCol->SetAsString(kvFields::ReadAsString(command->Field("MbdtNumberID")));
        EinvStatusCol->SetAsString(kvFields::ReadAsString(command->Field("EinvStatus")));
        if (kvFields::ReadAsBoolean(command->Field("MbdtIsDeleted")))
            vqfxDataGrid.Columns()->SetActiveFontColor(clMaroon);
        else if (kvFields::ReadAsBoolean(command->Field("MbdtIsSynced")))
            vqfxDataGrid.Columns()->SetActiveFontColor(clGreen);
        if (kind >= 0 && static_cast<size_t>(kind) < FTotals.size()) {
            FTotals[kind].Hit = true;
            FTotals[kind].Total = FTotals[kind].Total + total;
        }
    }
}

void TdasMobileDataForm::SyncDataClick() {
    try {
        TmbdvSyncer syncer;
        syncer.Execute();
    } catch (const std::exception&) {
        // The rows again first; the run's error then reaches the user
        // through the application's error display, a listing's own error
        // giving way to it.
        const std::exception_ptr error = std::current_exception();
        try {
            Reload();
        } catch (const std::exception&) {
        }
        if (Application() != nullptr) Application()->HandleException(error);
        return;
    }
    Reload();
}
