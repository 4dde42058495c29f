// The maintenance dialog and the statements of its entries.

#include "core/admin/plugin/Maintenance.h"
#include "core/admin/plugin/FromToUser.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqePickers.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmUtilsDesktop.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQLModes.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// The descriptor classes and the record names their layouts carry.
struct TDscClass {
    int Class;
    const char* Name;
    bool InLayouts; // whether report layouts name its descriptors by class
};
constexpr TDscClass DscClasses[] = {
    {5, "Contacts", true},     {10, "Archives", true},    {15, "Workflow", true},   {20, "Accounts", true},
    {21, "SubAccounts", true}, {25, "Employees", true},   {26, "EmpContracts", true}, {30, "VouItems", true},
    {60, "Services", true},    {70, "Medicals", false},   {71, "Doctors", false},   {72, "Patients", false},
    {100, "Materials", true},  {110, "Bills", true},      {120, "BilItems", true}};

std::string DscGuidsStatement() {
    std::string cases, classes;
    for (const TDscClass& c : DscClasses) {
        cases += " when " + std::to_string(c.Class) + " then '{" + c.Name + "}'::text[]";
        classes += (classes.empty() ? "" : ", ") + std::to_string(c.Class);
    }
    return "update \"Descriptors\" set \"DscGuids\" = case \"DscClass\"" + cases +
           " end where \"DscGuids\" is null and \"DscClass\" in (" + classes + ")";
}

// Report layouts once named a descriptor "Layout:<name><id>"; now
// "Layout:<class>.Dsc.<id>".
std::string LayoutNamesBlock() {
    std::string cases, classes;
    for (const TDscClass& c : DscClasses) {
        if (!c.InLayouts) continue;
        cases += " when " + std::to_string(c.Class) + " then '" + c.Name + "'";
        classes += (classes.empty() ? "" : ", ") + std::to_string(c.Class);
    }
    return "do $$\n"
           "declare\n"
           "  d record;\n"
           "  vOld text;\n"
           "begin\n"
           "  for d in select \"DscID\", \"DscName\", case \"DscClass\"" +
           cases + " end as \"ClassName\" from \"Descriptors\" where \"DscClass\" in (" + classes +
           ") loop\n"
           "    vOld := 'Layout:' || coalesce(d.\"DscName\", '') || d.\"DscID\";\n"
           "    update \"Reports\" set \"RepData\" = replace(\"RepData\", vOld, 'Layout:' || d.\"ClassName\" || "
           "'.Dsc.' || d.\"DscID\")\n"
           "      where strpos(\"RepData\", vOld) > 0;\n"
           "  end loop;\n"
           "end $$";
}

void Execute(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(vSQL);
            (void)Command.Execute(false);
        },
        false);
}

bool Exists(TkvcSQLTransaction& vTransaction, const std::string& vSQL, const std::string& vName) {
    bool found = false;
    prmDB::TRExecute(
        vTransaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(vSQL);
            kvFields::WriteAsString(Command.Param("Name"), vName);
            found = Command.Execute(true) && kvFields::ReadAsBoolean(Command.Fields()->Items(0));
        },
        false);
    return found;
}

TkvcSQLTransaction& TransactionOf(TvqeSession& vSession) {
    TkvcSQLTransaction* transaction = vSession.Transaction();
    if (transaction == nullptr) throw Exception("Not connected");
    return *transaction;
}

std::string ProcedureName(const std::string& vCall) {
    return rtl::Trim(vCall.substr(0, vCall.find('(')));
}

} // namespace

namespace Maintenance {

bool IsTemporaryDBName(std::string_view vName) {
    if (vName.empty()) return false;
    const std::string lower = rtl::LowerCase(vName);
    const bool endsOld = lower.size() >= 4 && lower.compare(lower.size() - 4, 4, "_old") == 0;
    return vName.front() == '_' || endsOld || vName.find(".old") != std::string_view::npos;
}

std::vector<std::string> TemporaryDatabases(const std::vector<std::string>& vNames) {
    std::vector<std::string> found;
    std::copy_if(vNames.begin(), vNames.end(), std::back_inserter(found),
                 [](const std::string& Name) { return IsTemporaryDBName(Name); });
    return found;
}

void DropDatabaseNamed(TkvcSQLConnection& vConnection, const std::string& vName) {
    // The name comes from the server's own list: quoted as it is, never folded.
    vConnection.CloneExecute("postgres", "drop database if exists " + TPostgreMode().QuoteField(vName));
}

bool HasProcedure(TkvcSQLTransaction& vTransaction, const std::string& vName) {
    return Exists(vTransaction, "select exists (select 1 from pg_proc where proname = lower(?Name))", vName);
}

bool HasRelation(TkvcSQLTransaction& vTransaction, const std::string& vName) {
    return Exists(vTransaction, "select exists (select 1 from pg_class where relname = ?Name)", vName);
}

bool RunProcedure(TkvcSQLTransaction& vTransaction, const std::string& vCall) {
    const std::string name = ProcedureName(vCall);
    if (!HasProcedure(vTransaction, name)) {
        prmClasses::LogWrite("Maintenance: skipped " + name + ": not installed");
        return false;
    }
    Execute(vTransaction, "select " + vCall);
    return true;
}

void FixTotals(TvqeSession& vSession) {
    vSession.UpdateMunData();
    TkvcSQLTransaction& transaction = TransactionOf(vSession);
    prmDB::TRExecute(transaction, [&] {
        Execute(transaction, "select procSetLocalVariable('Maintenance', 'True')");
        for (const char* call : {"procUpdateElmData(0)", "procFixPrintTotals()", "procFixMunCurrentStages()",
                                 "procFixAccTotals()", "procFixMatTotals()", "procFixOrdTotals()"})
            (void)RunProcedure(transaction, call);
    });
}

const std::string& CostsAndTransfersScript() {
    static const std::string script =
        "do $$\n"
        "declare\n"
        "  item record;\n"
        "  cost record;\n"
        "  p numeric;\n"
        "begin\n"
        "  update \"BtmCosts\" c set \"BmcWarehouse\" = i.\"BtmWarehouse\" from \"BilItems\" i\n"
        "    where c.\"BmcWarehouse\" is null and i.\"BtmMaster\" = c.\"BmcMaster\" and i.\"BtmNumber\" = "
        "c.\"BmcNumber\";\n"
        "  for item in select i.* from \"BilItems\" i join \"Muniments\" m on m.\"MunID\" = i.\"BtmMuniment\"\n"
        "      where m.\"MunKind\" = 14 and i.\"BtmQnt\" < 0 and i.\"BtmPrice\" = 0 loop\n"
        "    select (x).\"Stock\" as \"Stock\", (x).\"Debit\" as \"Debit\", (x).\"Credit\" as \"Credit\" into cost\n"
        "      from (select vqeCost(row(v.\"BtmcMnoCosting\", v.\"BtmcElmCostWay\", v.\"BtmcMnoKind\", "
        "v.\"BtmcDebit\", v.\"BtmcCredit\", v.\"BtmcPrice\", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, "
        "'{}') order by v.\"BtmcDate\", v.\"BtmcMaster\", v.\"BtmcNumber\") as x\n"
        "        from \"viewBtmCostCTE\" v\n"
        "        where v.\"BtmcWarehouse\" = item.\"BtmWarehouse\" and v.\"BtmcElement\" = item.\"BtmElement\"\n"
        "          and (v.\"BtmcDate\" < item.\"BtmDate\" or (v.\"BtmcDate\" = item.\"BtmDate\" and "
        "(v.\"BtmcMaster\", v.\"BtmcNumber\") <= (item.\"BtmMaster\", item.\"BtmNumber\")))) s;\n"
        "    p := 0;\n"
        "    if cost.\"Debit\" - cost.\"Credit\" <> 0 then\n"
        "      p := abs(cost.\"Stock\" / (cost.\"Debit\" - cost.\"Credit\"));\n"
        "    end if;\n"
        "    if p <> 0 then\n"
        "      update \"BilItems\" set \"BtmPrice\" = p * \"BtmUntSize\" / coalesce(nullif(\"BtmEqu\", 0), 1),\n"
        "          \"BtmCurTotal\" = \"BtmQnt\" * \"BtmUntSize\" * p / coalesce(nullif(\"BtmEqu\", 0), 1),\n"
        "          \"BtmTotal\" = \"BtmQnt\" * \"BtmUntSize\" * p\n"
        "        where \"BtmMaster\" = item.\"BtmMaster\" and \"BtmNumber\" in (item.\"BtmNumber\", "
        "item.\"BtmNumber\" + 1);\n"
        "    end if;\n"
        "  end loop;\n"
        "end $$";
    return script;
}

bool FixCostsAndTransfers(TvqeSession& vSession) {
    TkvcSQLTransaction& transaction = TransactionOf(vSession);
    for (const char* relation : {"BtmCosts", "BilItems", "viewBtmCostCTE"})
        if (!HasRelation(transaction, relation)) {
            prmClasses::LogWrite(std::string("Maintenance: skipped the costs repair: ") + relation +
                                 " is not installed");
            return false;
        }
    if (!HasProcedure(transaction, "vqeCost")) {
        prmClasses::LogWrite("Maintenance: skipped the costs repair: vqeCost is not installed");
        return false;
    }
    Execute(transaction, CostsAndTransfersScript());
    prmSQL::RecentSQL(CostsAndTransfersScript());
    (void)RunProcedure(transaction, "procCreateCosts()");
    return true;
}

const std::vector<std::string>& DescriptorStatements() {
    static const std::vector<std::string> statements{
        DscGuidsStatement(),
        "update \"DscGroups\" g set \"DcgItems\" = (select coalesce(array_agg(l.\"DxxglDescriptor\"), '{}') from "
        "\"DcgxxLists\" l where l.\"DxxglGroup\" = g.\"DcgID\") where g.\"DcgItems\" is null",
        "update \"ElmGroups\" g set \"EmgItems\" = (select coalesce(array_agg(l.\"ExxglElement\"), '{}') from "
        "\"EmgxxLists\" l where l.\"ExxglGroup\" = g.\"EmgID\") where g.\"EmgItems\" is null",
        LayoutNamesBlock()};
    return statements;
}

void FixDescriptors(TvqeSession& vSession) {
    TkvcSQLTransaction& transaction = TransactionOf(vSession);
    prmDB::TRExecute(transaction, [&] {
        for (const std::string& statement : DescriptorStatements())
            Execute(transaction, statement);
    });
    prmSQL::RecentSQL(DescriptorStatements().back());
}

void ClearViewReportParams(TvqeSession& vSession) {
    Execute(TransactionOf(vSession),
            "update \"AppLogs\" set \"AplgParams\" = null where \"AplgGuid\" = 'ViewReport' and "
            "extract(epoch from (localtimestamp - \"AplgCreateDate\")) / 86400 > 30");
}

void DeleteDBActions(TvqeSession& vSession, TDateTime vDate) {
    prmDB::TRExecute(
        TransactionOf(vSession),
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText("delete from \"AppLogs\" where \"AplgGuid\" = 'DBAction' and \"AplgCreateDate\" < "
                               "?Day::date");
            kvFields::WriteAsDateTime(Command.Param("Day"), TDateTime(std::floor(static_cast<double>(vDate))));
            (void)Command.Execute(false);
        },
        false);
}

void DeleteAttArchives(TvqeSession& vSession) {
    Execute(TransactionOf(vSession), "delete from \"AttArchives\"");
}

void ExecuteOutside(TvqeSession& vSession, const std::string& vSQL) {
    TkvcSQLConnection* connection = vSession.DB();
    if (connection == nullptr) throw Exception("Not connected");
    connection->Execute(vSQL);
}

TDateTime FirstOfPreviousMonth(TDateTime vToday) {
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(vToday, year, month, day);
    if (month == 1) {
        month = 12;
        --year;
    } else {
        --month;
    }
    return rtl::EncodeDate(year, month, 1);
}

} // namespace Maintenance

// ---------------------------------------------------------------- TMaintenanceForm

namespace {

// The desktop's virtual key codes.
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;

constexpr const char* AutoJobsEntry = "تعديل خدمة المهام الالية";
constexpr const char* ExportSeedsEntry = "تصدير الصلاحيات";
constexpr const char* ReloadFilesEntry = "اعاده تحميل الملفات";

bool IsAdministrator(const TvqeSession& vSession) {
    return vSession.LoginUser() != nullptr && vSession.LoginUser()->IsAdmin;
}

bool CtrlShiftHeld() {
    return osDesktop::Desktop().IsKeyDown(VK_CONTROL) && osDesktop::Desktop().IsKeyDown(VK_SHIFT);
}

std::string Translated(const std::string& vText) {
    return prmLangs::_(vText);
}

} // namespace

TMaintenanceForm::TMaintenanceForm() {
    SetName("MaintenanceForm");
    SetCaption("صيانة");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    BackupDirEdit.SetName("BackupDirEdit");
    BackupDirEdit.SetParent(this);
    BackupDirEdit.SetLabelStyle(elsLabel);
    BackupDirEdit.SetLabelWidth(140);
    BackupDirEdit.SetLabelText("مسار النسخ الاحتياطي");
    BackupDirEdit.SetBounds(12, 12, 476, 24);
    AddEntry(AutoJobsEntry, &TMaintenanceForm::AutoJobsClick);
    AddEntry("حذف البيانات المؤقتة", &TMaintenanceForm::DeleteTempDataClick);
    AddEntry("احتساب الكلف", &TMaintenanceForm::ComputeCostsClick);
    AddEntry("تصحيح المجاميع", &TMaintenanceForm::FixTotalsClick);
    AddEntry("تصحيح الكلف و المناقلات", &TMaintenanceForm::FixCostsClick);
    AddEntry("صيانه الواصفات", &TMaintenanceForm::FixDescriptorsClick);
    AddEntry("تفريغ سجل التقارير", &TMaintenanceForm::ClearViewReportsClick);
    AddEntry("حذف سجل عمليات المستخدمين", &TMaintenanceForm::DeleteDBActionsClick);
    AddEntry("حذف ارشيف المرفقات", &TMaintenanceForm::DeleteAttArchivesClick);
    AddEntry("فهرسه البيانات", &TMaintenanceForm::VacuumClick);
    AddEntry("تصدير التقارير", &TMaintenanceForm::ExportReportsClick);
    AddEntry("استيراد التقارير", &TMaintenanceForm::ImportReportsClick);
    AddEntry("تدوير العناصر", &TMaintenanceForm::RoundDBClick);
    AddEntry(ExportSeedsEntry, &TMaintenanceForm::ExportSeedsClick);
    AddEntry(ReloadFilesEntry, &TMaintenanceForm::ReloadAppFilesClick);
    AddEntry("استبدال مستخدم", &TMaintenanceForm::ReplaceUserClick);
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق", {398, 0, 488, 28});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    StackEntries();
    if (Application() != nullptr) {
        SetBiDiMode(Application()->BiDiMode());
        vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
    }
}

TMaintenanceForm::~TMaintenanceForm() {
    BeforeDestruction();
    WriteBackupPath();
    for (auto& entry : FEntries) {
        entry->OnClick = nullptr;
        entry->SetParent(nullptr);
    }
    BackupDirEdit.SetParent(nullptr);
    CloseBtn.SetParent(nullptr);
}

void TMaintenanceForm::AddEntry(const std::string& vCaption, void (TMaintenanceForm::*vHandler)()) {
    auto entry = std::make_unique<TToolLink>();
    entry->SetName("Entry" + std::to_string(FEntries.size() + 1));
    entry->SetParent(this);
    entry->SetCaption(vCaption);
    entry->SetFontColor(clBlue);
    entry->Font().SetStyle(TFontStyles{fsBold, fsUnderline});
    entry->SetBounds(12, 48 + static_cast<Integer>(FEntries.size()) * 26, 476, 22);
    entry->OnClick = [this, vHandler](TToolLink*) { (this->*vHandler)(); };
    FEntriesList.push_back(entry.get());
    FEntries.push_back(std::move(entry));
}

TToolLink* TMaintenanceForm::Entry(const std::string& vCaption) const {
    for (TToolLink* entry : FEntriesList)
        if (entry->Caption() == vCaption) return entry;
    return nullptr;
}

void TMaintenanceForm::ClickEntry(const std::string& vCaption) {
    if (TToolLink* entry = Entry(vCaption); entry != nullptr && entry->OnClick) entry->OnClick(entry);
}

void TMaintenanceForm::DoStartUp() {
    TvqeForm::DoStartUp();
    TvqeSession* session = GetSession();
    if (session != nullptr) BackupDirEdit.SetText(session->ReadProfile(0, "BackupPath"));
    const bool local = session != nullptr && session->Connected() &&
                       prmUtils::IsLocalHost(prmClasses::ParamAsString(session->DBParams()->ItemOfName("DBHost")));
    Entry(ReloadFilesEntry)->SetVisible(CtrlShiftHeld() || LaunchersHere());
    Entry(AutoJobsEntry)->SetEnabled(local);
    const bool debug = prmClasses::IsDebugMode();
    Entry(ExportSeedsEntry)->SetVisible(debug);
    Entry(ExportSeedsEntry)->SetEnabled(debug && session != nullptr && IsAdministrator(*session));
    StackEntries();
}

void TMaintenanceForm::StackEntries() {
    Integer top = 48;
    for (TToolLink* entry : FEntriesList) {
        if (!entry->Visible()) continue;
        entry->SetBounds(entry->Left(), top, entry->Width(), entry->Height());
        top += 26;
    }
    CloseBtn.SetBounds(CloseBtn.Left(), top + 8, CloseBtn.Width(), CloseBtn.Height());
    SetClientSize(500, top + 46);
}

bool TMaintenanceForm::LaunchersHere() {
    TvqeSession* session = GetSession();
    if (session == nullptr || !session->Connected() || !IsAdministrator(*session)) return false;
    if (!prmUtils::IsLocalHost(prmClasses::ParamAsString(session->DBParams()->ItemOfName("DBHost")))) return false;
    return session->ReadSysValue("System", "HaveLaunchers", Variant(false)).AsBoolean();
}

void TMaintenanceForm::WithStatus(const std::string& vStatus, const std::function<void()>& vStep) {
    prmEngines::ShowStatus(Translated(vStatus));
    struct THide {
        ~THide() { prmEngines::HideStatus(); }
    } hide;
    vStep();
}

void TMaintenanceForm::WriteBackupPath() {
    TvqeSession* session = GetSession();
    if (session != nullptr && session->Connected()) session->WriteProfile(0, "BackupPath", BackupDirEdit.Text());
}

void TMaintenanceForm::AutoJobsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    WriteBackupPath();
    if (session->CreateAutoJobs())
        prmEngines::MsgInformation("تم تفعيل خدمة المهام الالية");
    else
        prmEngines::MsgError("حدث خطا في تفعيل خدمة المهام الالية");
}

void TMaintenanceForm::DeleteTempDataClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->DB() == nullptr) return;
    std::vector<std::string> names;
    if (std::unique_ptr<TStringList> list = session->DB()->EnumDatabases())
        for (Integer i = 0; i < list->Count(); ++i)
            names.push_back(list->Strings(i));
    const std::vector<std::string> temporary = Maintenance::TemporaryDatabases(names);
    if (temporary.empty()) return;
    std::string question = "Delete \r";
    for (const std::string& name : temporary)
        question += "\n" + name;
    if (!prmEngines::MsgYes(question)) return;
    for (const std::string& name : temporary)
        WithStatus("Dropping " + name, [&] { Maintenance::DropDatabaseNamed(*session->DB(), name); });
}

void TMaintenanceForm::ComputeCostsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || !prmEngines::MsgWarning("msgMoreConnection")) return;
    WithStatus("stocks->msgComputeCosts",
               [&] { (void)Maintenance::RunProcedure(*session->Transaction(), "procCreateCosts()"); });
}

void TMaintenanceForm::FixTotalsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || !prmEngines::MsgWarning("msgMoreConnection")) return;
    WithStatus("stocks->msgFixTotals", [&] { Maintenance::FixTotals(*session); });
}

void TMaintenanceForm::FixCostsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || !prmEngines::MsgWarning("msgMoreConnection")) return;
    WithStatus("stocks->msgComputeCosts", [&] { (void)Maintenance::FixCostsAndTransfers(*session); });
}

void TMaintenanceForm::FixDescriptorsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    WithStatus("stocks->msgFixDescriptors", [&] { Maintenance::FixDescriptors(*session); });
    TThread::Sleep(100);
}

void TMaintenanceForm::ClearViewReportsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || !prmEngines::MsgYes("msgClearViewReportParams")) return;
    WithStatus("msgClearViewReportParams", [&] {
        Maintenance::ClearViewReportParams(*session);
        Maintenance::ExecuteOutside(*session, "vacuum full");
    });
}

void TMaintenanceForm::DeleteDBActionsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    TDateTime day = Maintenance::FirstOfPreviousMonth(rtl::Date());
    if (!DoSelectDate(day)) return;
    const std::string question =
        rtl::Format("%s [%s]%s", {Translated("msgDeleteDBActions"), rtl::DateToStr(day), std::string("{$t-}")});
    if (!prmEngines::MsgYes(question)) return;
    WithStatus("msgDeleteDBActions", [&] { Maintenance::DeleteDBActions(*session, day); });
}

void TMaintenanceForm::DeleteAttArchivesClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || !prmEngines::MsgWarning("wrnDeleteAttArchives")) return;
    WithStatus("wrnDeleteAttArchives", [&] { Maintenance::DeleteAttArchives(*session); });
}

void TMaintenanceForm::VacuumClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    WithStatus("Vacuum Database", [&] { Maintenance::ExecuteOutside(*session, "VACUUM FULL ANALYZE"); });
}

void TMaintenanceForm::ExportReportsClick() {
    TvqeSession* session = GetSession();
    std::string folder = BackupDirEdit.Text();
    if (session == nullptr || session->Transaction() == nullptr) return;
    if (!osDesktop::Desktop().SelectFolder("Select Reports Folder", folder) || folder.empty()) return;
    (void)vqeReports::ExportReports(*session->Transaction(), folder);
}

void TMaintenanceForm::ImportReportsClick() {
    TvqeSession* session = GetSession();
    std::string folder = BackupDirEdit.Text();
    if (session == nullptr || session->Transaction() == nullptr) return;
    if (!osDesktop::Desktop().SelectFolder("Select Reports Folder", folder) || folder.empty()) return;
    (void)vqeReports::ImportReports(*session->Transaction(), folder);
}

void TMaintenanceForm::RoundDBClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->DB() == nullptr) return;
    std::string name = session->DB()->UniqueDBName(session->DatabaseName() + "_round");
    if (!prmEngines::MsgInput(name, "default->msgName")) return;
    name = rtl::Trim(name);
    if (name.empty()) return;
    // The name becomes a database's: only a plain identifier is taken.
    if (!Maintenance::IsValidDBName(name)) {
        prmEngines::MsgError("default->msgInvalidName");
        return;
    }
    WithStatus(rtl::Format("%s >>>> [ %s ]{$t-}", {Translated("default->msgRoundDB"), name}), [&] {
        std::shared_ptr<IMiscParams> params = session->DBParams();
        params->AddValue("Template", TValue::From(name));
        session->RoundDB(*params);
        params->AddValue("DBName", TValue::From(name));
        prmEngines::RecentItems()->Recent(params);
        session->Reload();
    });
}

void TMaintenanceForm::ExportSeedsClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    const std::string folder = BackupDirEdit.Text().empty() ? std::string(".") : BackupDirEdit.Text();
    WithStatus("ExportSeeds", [&] { (void)vqeReports::ExportSeeds(folder + "/Seeds.json"); });
}

void TMaintenanceForm::ReloadAppFilesClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr || session->Transaction() == nullptr) return;
    if (CtrlShiftHeld()) {
        if (prmEngines::MsgYes("Reload AppFiles{$t-}")) (void)session->LoadAppFiles(*session->Transaction());
        return;
    }
    if (LaunchersHere()) (void)session->LoadAppFiles(*session->Transaction());
}

void TMaintenanceForm::ReplaceUserClick() {
    TvqeSession* session = GetSession();
    if (session == nullptr) return;
    Integer from = 0, to = 0;
    if (!DoSelectFromToUser(from, to)) return;
    if (!prmEngines::MsgWarning("msgReplaceUser")) return;
    session->ReplaceUser(from, to);
}
