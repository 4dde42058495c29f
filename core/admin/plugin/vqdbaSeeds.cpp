#include "core/admin/plugin/vqdbaSeeds.h"

#include "core/admin/plugin/DepsCard.h"
#include "core/admin/plugin/Maintenance.h"
#include "core/admin/plugin/ManageLevels.h"
#include "core/admin/plugin/UserCategoryTbl.h"
#include "core/admin/plugin/UsersCard.h"
#include "core/admin/plugin/UsersRules.h"
#include "core/admin/plugin/UsersTbl.h"
#include "core/admin/vqdbaReports.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeReports.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscCards.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/shell/EditConnection.h"
#include "core/users/OptionsViewer.h"
#include "core/users/vqSelectDBTemplate.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/database/prmScriptor.h"
#include "framework/dbcontrols/prmSessions.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesRecent.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

// ---------------------------------------------------------------- the menu

namespace {

// The seeds of the "General" menu, each placed under its submenu with the
// access level and privilege that decide who may open it.
class TGeneralMenu {
public:
    explicit TGeneralMenu(TSeedItems* vSeeds) : FSeeds(vSeeds) {}

    void SubMenu(const char* vName, const char* vCaption, const char* vParent, const char* vImage) {
        auto* seed = TSeedItem::Create<TSubMenuSeed>(FSeeds, vName, vCaption, vParent, TSeedOptions{});
        if (*vImage != '\0') seed->SetIconName(vImage);
    }
    template <class TForm, class TSeed = TprmFormSeed>
    TSeed* Form(const char* vName, const char* vCaption, const char* vParent, TSecurityLevel vLevel,
                const char* vPrivilege = "") {
        return Place(TSeedItem::Create<TSeed>(FSeeds, vName, TprmFormSeed::FormClassOf<TForm>()), vCaption, vParent,
                     vLevel, vPrivilege);
    }
    void Groups(const char* vName, const char* vCaption, const char* vParent, const char* vTable, const char* vChain,
                const char* vIcon = "") {
        auto* seed = Place(TSeedItem::Create<TvqeElmGroupsSeed>(FSeeds, vName), vCaption, vParent, slAdmin, "Cards");
        seed->TableName = vTable;
        seed->ChainGuid = vChain;
        if (*vIcon != '\0') seed->SetIconName(vIcon);
    }
    void Tree(const char* vName, const char* vCaption, const char* vParent, const char* vTable, const char* vReport,
              const char* vChain) {
        auto* seed = Place(TSeedItem::Create<TvqeTreeSeed>(FSeeds, vName), vCaption, vParent, slAdmin, "");
        seed->TableName = vTable;
        seed->ReportName = vReport;
        seed->ChainGuid = vChain;
    }
    void Proc(const char* vName, const char* vCaption, const char* vParent, TSecurityLevel vLevel,
              TExecuteProc vAction) {
        Place(TSeedItem::Create<TProcSeed>(FSeeds, vName, std::move(vAction)), vCaption, vParent, vLevel, "");
    }
    template <class TReport>
    void Report(const char* vName, const char* vCaption, TSecurityLevel vLevel, const char* vPrivilege) {
        Place(TSeedItem::Create<TvqeReportSeed>(FSeeds, vName, TvqReportClass::Of<TReport>()), vCaption,
              "GeneralReports", vLevel, vPrivilege);
    }

private:
    template <class TSeed>
    static TSeed* Place(TSeed* vSeed, const char* vCaption, const char* vParent, TSecurityLevel vLevel,
                        const char* vPrivilege) {
        vSeed->SetCaption(vCaption);
        vSeed->SetParent(vParent);
        vSeed->SetSecurityLevel(vLevel);
        vSeed->SetPrivilege(vPrivilege);
        return vSeed;
    }

    TSeedItems* FSeeds;
};

// One seed per descriptor class: it opens the descriptors table (the seed
// "DescriptorsTbl") with "DscGuid" = its class.
class TvqdbaDscTableSeed : public TSeedItem {
public:
    explicit TvqdbaDscTableSeed(std::string vName, std::string vDscGuid = {})
        : TSeedItem(std::move(vName)), FDscGuid(std::move(vDscGuid)) {}
    std::string ClassName() const override { return "TvqdbaDscTableSeed"; }
    void Assign(const TSeedItem& Source) override {
        TSeedItem::Assign(Source);
        if (const auto* other = dynamic_cast<const TvqdbaDscTableSeed*>(&Source)) FDscGuid = other->FDscGuid;
    }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        if (vParams) params->Merge(vParams.get());
        params->GetParam("DscGuid")->SetAsString(FDscGuid);
        vResult = prmEngines::SeedList()->Execute(std::string(vqdbaSeeds::DescriptorsTblSeed), params);
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TvqdbaDscTableSeed>(Name()); }

private:
    std::string FDscGuid;
};

// The descriptor classes' own entries, for administrators: under the cards a
// groups card per class, under the tables a descriptors table per class.
void DescriptorClassSeeds(TGeneralMenu& vMenu, TSeedItems* vSeeds) {
    vMenu.SubMenu(vqdbaSeeds::DscGroupsMenu, "مجموعات الواصفات", "GeneralCards", "");
    (void)TvqeDscGroupSeedItem::CreateSeeds(vSeeds, vqdbaSeeds::DscGroupsMenu);
    vMenu.SubMenu(vqdbaSeeds::DscTablesMenu, "جداول الواصفات", "GeneralTables", "");
    const TvqeDscGuids& classes = vqeDscGuids();
    for (Integer i = 0; i < classes.Count(); ++i) {
        const TvqeDscGuidItem& item = classes.Items(i);
        const std::string name = vqdbaSeeds::DscTableSeedOf(item.Guid);
        if (item.Guid.empty() || vSeeds->Find(name) != nullptr) continue;
        TSeedItem* seed = TSeedItem::Create<TvqdbaDscTableSeed>(vSeeds, name, item.Guid);
        seed->SetCaption(item.Title());
        seed->SetParent(vqdbaSeeds::DscTablesMenu);
    }
    for (Integer i = 0; i < vSeeds->Count(); ++i) {
        TSeedItem* seed = vSeeds->Items(i);
        if (seed->Name() == vqdbaSeeds::DscGroupsMenu || seed->Name() == vqdbaSeeds::DscTablesMenu ||
            seed->Parent() == vqdbaSeeds::DscGroupsMenu || seed->Parent() == vqdbaSeeds::DscTablesMenu)
            seed->SetSecurityLevel(slAdmin);
    }
    vMenu.Form<TDescriptorsTblForm>(vqdbaSeeds::DescriptorsTblSeed, "الواصفات", "", slAdmin)
        ->SetOptions({doInternal});
}

} // namespace

void TvqdbaAgent::InitSeeds(TSeedItems* vSeeds) {
    TGeneralMenu menu(vSeeds);
    menu.SubMenu("General", "عام", "", "");
    menu.SubMenu("GeneralCards", "بطاقات", "General", "Cards");
    menu.SubMenu("GeneralTables", "جداول", "General", "Tables");
    menu.SubMenu("GeneralReports", "تقارير", "General", "Reports");
    menu.SubMenu("GeneralTools", "ادوات", "General", "Tools");

    // ---- tables ----
    menu.Form<TUserCategoryTblForm>("UserCategoryTbl", "فئات المستخدمين", "GeneralTables", slAdmin);
    menu.Groups("UserCategoryGroupsCard", "مجموعات فئات المستخدمين", "GeneralTables", "viewCategoryUsers", "Users");
    menu.Form<TUsersTblForm>("UsersTbl", "المستخدمين", "GeneralTables", slAdmin);

    // ---- cards ----
    // The name is spelled so: rights and favourites are stored under it.
    menu.Form<TManageLevelsForm>("ManaeLevels", "المستويات", "GeneralCards", slAdmin);
    menu.Form<TDepsCardForm>("DepartmentsCard", "الاقسام", "GeneralCards", slAdmin);
    menu.Groups("DepartmentGroupsCard", "مجموعات الاقسام", "GeneralCards", "Departments", "Departments");
    menu.Form<TUsersCardForm>("UsersCard", "المستخدمين", "GeneralCards", slAdmin)->SetIconName("UserCard");
    menu.Form<TUsersRulesForm>("UsersRules", "صلاحيات المستخدمين", "GeneralCards", slUser)->SetIsModal(true);
    menu.Groups("UserGroupsCard", "مجموعات المستخدمين", "GeneralCards", "Users", "Users", "UserGroups");
    menu.Form<TDescriptorsCardForm, TprmSingleFormSeed>("DescriptorsCard", "بطاقة الواصفات", "GeneralCards", slUser,
                                                        "Cards");
    menu.Tree("UsersTree", "دليل المستخدمين", "GeneralCards", "viewUsersTree", "repUsersTree", "Users");

    // ---- reports ----
    menu.Report<TrepUsers>("repUsers", "المستخدمين", slAdmin, "Reports");
    menu.Report<TrepIdleItems>("repIdleItems", "سجل التوقفات", slAdmin, "Reports");
    menu.Report<TrepUserIdleItems>("repUserIdleItems", "حركه المستخدمين اليوميه", slAdmin, "Reports");
    menu.Report<TrepActivities>("repActivities", "الفعاليات", slUser, "Reports");
    menu.Report<TrepBonds>("repBonds", "روابط", slAdmin, "Reports");
    menu.Report<TrepAppLogs>("repAppLogs", "سجل البرنامج", slUser, "Reports");
    menu.Report<TrepDBActions>("repDBActions", "عمليات المستخدمين", slUser, "Reports");
    menu.Report<TrepDBViewReports>("repDBViewReports", "تقارير المستخدمين", slAdmin, "");
    menu.Report<TrepElements>("repElements", "العناصر", slAdmin, "");
    menu.Report<TrepUsersTree>("repUsersTree", "دليل المستخدمين", slAdmin, "");
    menu.Report<TrepChats>("repChats", "تقرير المحادثة", slAdmin, "Reports");
    menu.Report<TrepAudits>("repAudits", "سجل العمليات", slUser, "Reports");

    // ---- tools ----
    menu.Form<TMaintenanceForm>("Maintenance", "صيانة", "GeneralTools", slAdmin)->SetIsModal(true);
    menu.Proc("OptionsViewer", "خيارات", "GeneralTools", slAdmin,
              [](TSeedItem*, const std::shared_ptr<IMiscParams>&) {
                  (void)OptionsViewer::EditOptions(prmEngines::OptionManager());
              });

    DescriptorClassSeeds(menu, vSeeds);

    // Beside the menu: the descriptor groups card, which the descriptor-group
    // seed of each class runs with that class. Internal, so no menu entry
    // and no right of its own to grant.
    vqeDscCards::RegisterGroupsCardSeed(vSeeds)->SetSecurityLevel(slAdmin);

    vqmClasses::RegisterDBSeed({vqmClasses::DBSeedClassOf<TCreateDB>(), vqmClasses::DBSeedClassOf<TRebuildDB>()});
}

// ---------------------------------------------------------------- the database actions

namespace {

TvqeSession& ActionSession(const char* vAction) {
    TvqeSession* session = vqeSession();
    if (session == nullptr) throw EprmException(std::string("Cannot ") + vAction + ": there is no session");
    return *session;
}

// Hides the status line when it goes.
struct TStatusScope {
    explicit TStatusScope(const std::string& vStatus) { prmEngines::ShowStatus(vStatus); }
    ~TStatusScope() { prmEngines::HideStatus(); }
    TStatusScope(const TStatusScope&) = delete;
    TStatusScope& operator=(const TStatusScope&) = delete;
};

// Frees a dialog the application owns when it goes.
struct TFormScope {
    explicit TFormScope(TCustomForm* vForm) : Form(vForm) {}
    ~TFormScope() {
        if (Application() != nullptr) Application()->FreeForm(Form);
    }
    TFormScope(const TFormScope&) = delete;
    TFormScope& operator=(const TFormScope&) = delete;
    TCustomForm* Form;
};

TObject* IndexObject(Integer vIndex) {
    return reinterpret_cast<TObject*>(static_cast<intptr_t>(vIndex));
}

Integer ObjectIndex(const TObject* vObject) {
    return static_cast<Integer>(reinterpret_cast<intptr_t>(vObject));
}

} // namespace

void TCreateDB::DoExecute(const std::shared_ptr<IMiscParams>& vParams) {
    std::string templateFile;
    if (!DoSelectDBTemplate(templateFile)) return;
    const std::shared_ptr<IMiscParams> connection = EditConnection::DoNewConnection();
    if (connection == nullptr) return;
    const std::string name = prmSessions::ParamText(*connection, "DBName");
    if (name.empty()) return;
    if (Application() != nullptr) Application()->ProcessMessages();

    TvqeSession& session = ActionSession("create the database");
    if (!templateFile.empty()) {
        session.RestoreTemplate(*connection, templateFile);
    } else {
        const TStatusScope status(name + "{$t-}");
        // The session's CreateDB with its outcome checked: a schema that is
        // missing or a creation that fails is an error, never a new database.
        std::unique_ptr<TprmCustomScriptor> scriptor = session.CreateScriptor(*connection);
        if (scriptor == nullptr || !scriptor->CreateDB(name))
            throw EprmException("Cannot create the database \"" + name + "\"");
    }
    prmEngines::RecentItems()->Recent(connection);
    (void)prmEngines::MsgInformation(prmLangs::_("messages.msgDBCreated") + "\r" + name + "{$t-}");
    if (vParams == nullptr || !prmSessions::ParamBool(*vParams, "Internal"))
        (void)prmEngines::SeedList()->Execute("Connect", connection);
}

void TRebuildDB::DoExecute(const std::shared_ptr<IMiscParams>& vParams) {
    TRebuildDataForm* form = TprmForm::CreateModal<TRebuildDataForm>();
    const TFormScope owned(form);
    form->UpdateParams(vParams);
    if (form->ShowModal() != mrOk) return;
    std::unique_ptr<TStringList> list = form->CreateRebuildList();
    if (Application() != nullptr) Application()->ProcessMessages();
    vqdbaSeeds::RebuildDatabases(ActionSession("rebuild the databases"), *list);
}

namespace vqdbaSeeds {

void RebuildDatabases(TvqeSession& vSession, TStringList& vList) {
    (void)vSession.Disconnect();
    TprmRecentItems* recent = prmEngines::RecentItems();
    for (int32_t i = 0; i < vList.Count(); ++i) {
        std::string outcome;
        try {
            const Integer index = ObjectIndex(vList.GetObject(i));
            if (index < 0 || index >= recent->Count())
                throw EprmException("Cannot find recent connection " + std::to_string(index));
            std::shared_ptr<IMiscParams> params = recent->Items(index)->CreateParams();
            vSession.RebuildDB(*params);
            outcome = prmLangs::_("Messages->msgRebuildOK");
        } catch (const std::exception& E) {
            // Reported in the database's line; the detail goes to the log.
            prmClasses::LogWriteln("Rebuild of \"" + vList[i] + "\" failed: " + E.what());
            outcome = prmLangs::_("Messages->msgRebuildError");
        }
        vList.Put(i, vList[i] + " ... " + outcome);
    }
    (void)prmEngines::MsgNotice(vList.Text());
}

} // namespace vqdbaSeeds

// ---------------------------------------------------------------- TRebuildDataForm

TRebuildDataForm::TRebuildDataForm() : FGrid(rtl::New<TprmDrawGrid>()) {
    SetName("RebuildDataForm");
    SetCaption("اعادة بناء البيانات");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientSize(560, 320);
    FGrid->SetName("Grid");
    FGrid->SetParent(this);
    FGrid->SetBounds(8, 8, 544, 264);
    FGrid->SetSolid(true);
    FGrid->SetReadOnly(true);
    FGrid->SetRowSelect(true);
    FGrid->SetRowHeight(24);
    CheckedCol = TprmCustomColumn::AutoCreate<TprmSelectColumn>(FGrid.get(), "CheckedCol", "تحديد", 50, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(FGrid.get(), "NameCol", "الاسم", 150, "");
    HostCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(FGrid.get(), "HostCol", "العنوان", 105, "");
    PortCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(FGrid.get(), "PortCol", "المنفذ", 60, "");
    StatusCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(FGrid.get(), "StatusCol", "الحالة", 165, "");
    vqeScreensLayout::PlaceButton(StartBtn, this, "StartBtn", "ابدا", {366, 282, 456, 310});
    StartBtn.SetDefault(true);
    StartBtn.OnClick = [this] { StartBtnClick(); };
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", "إلغاء", {462, 282, 552, 310});
    CancelBtn.SetCancel(true);
    CancelBtn.SetModalResult(mrCancel);
    if (Application() != nullptr) {
        SetBiDiMode(Application()->BiDiMode());
        vqeScreensLayout::MirrorForReading(*this, Application()->BiDiMode());
    }
}

TRebuildDataForm::~TRebuildDataForm() {
    BeforeDestruction();
    StartBtn.OnClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{FGrid.get(), &StartBtn, &CancelBtn})
        control->SetParent(nullptr);
}

void TRebuildDataForm::Reload() {
    std::unique_ptr<TprmCustomScriptor> scriptor;
    {
        const TStatusScope hide("messages->msgLoadingData");
        const prmGrids::TUpdateScope<TprmColumns> update(*FGrid->Columns());
        FGrid->Clear();
        if (TvqeSession* session = vqeSession()) {
            std::shared_ptr<IMiscParams> none = prmClasses::MakeParams();
            scriptor = session->CreateScriptor(*none);
        }
        TprmRecentItems* recent = prmEngines::RecentItems();
        Integer row = 0;
        for (Integer i = 0; i < recent->Count(); ++i) {
            TprmRecentItem* item = recent->Items(i);
            if (!item->IsLocal()) continue;
            FGrid->SetActiveRow(row);
            FGrid->Columns()->GetForceRows(row)->SetTag(i);
            NameCol->SetAsString(item->Data());
            HostCol->SetAsString(item->Host());
            PortCol->SetAsString(item->Port());
            CheckedCol->SetAsBoolean(false);
            ++row;
            prmEngines::ShowStatus("%s [ %s ]%s", {prmLangs::_("messages->msgLoadingData"), item->Data(), "{$t-}"},
                                   nullptr);
            if (scriptor == nullptr) continue;
            std::shared_ptr<IMiscParams> params = item->CreateParams();
            scriptor->Params()->Merge(params.get());
            const std::unique_ptr<TDatabaseInfoList> check = scriptor->Check(item->Data());
            if (check->State().Contains(dsInvalid)) {
                StatusCol->SetAsString(prmLangs::_("Messages->msgInvalid"));
            } else if (check->State() == TDatabaseInfoStates{dsNeedRebuild}) {
                StatusCol->SetAsString(prmLangs::_("Messages->msgNeedRebuild"));
                CheckedCol->SetAsBoolean(true);
            }
        }
    }
    FGrid->SetActiveRow(FGrid->RowCount() > 0 ? 0 : -1);
}

std::unique_ptr<TStringList> TRebuildDataForm::CreateRebuildList() {
    auto list = std::make_unique<TStringList>(false);
    for (Integer row = 0; row < FGrid->RowCount(); ++row)
        if (CheckedCol->ReadRowValue<bool>(row))
            list->AddObject(NameCol->GetText(row),
                            IndexObject(static_cast<Integer>(FGrid->Columns()->GetRows(row)->Tag())));
    return list;
}

void TRebuildDataForm::StartBtnClick() {
    if (prmEngines::MsgYes("messages->msgRebuildSelectedData")) SetModalResult(mrOk);
}
