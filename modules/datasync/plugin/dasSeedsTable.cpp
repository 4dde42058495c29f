/*
 * Turns a constant table into the data-sync part of the program's menu and holds the code behind
 * its entries. InitSeeds walks the rows, dasstMake creates the seed class a row's kind asks for,
 * and dasstReportOf, dasstActionOf and dasstScreenOf find the report, procedure or screen by the
 * row's name; access level and privilege follow. The name is thus the key between table and
 * look-ups, and a mismatch gives a fallback, not an error. The two database actions check the
 * session and its user, and for a new slave the database mode, before they ask or change anything.
 */
#include "modules/datasync/plugin/dasSeedsTable.h"

#include "modules/datasync/records/dasClasses.h"
#include "modules/datasync/reports/dasReports.h"
#include "modules/datasync/syncers/trvSyncUtils.h"
#include "modules/datasync/plugin/TrvAccounts.h"
#include "modules/datasync/plugin/TrvBanksCard.h"
#include "modules/datasync/plugin/TrvGroupsColors.h"
#include "modules/datasync/plugin/TrvOffers.h"
#include "modules/datasync/plugin/TrvPosesCard.h"
#include "modules/datasync/plugin/TrvSessionSummary.h"
#include "modules/datasync/plugin/TrvSubMaterialsTbl.h"
#include "modules/datasync/plugin/TrvUsers.h"
#include "modules/datasync/plugin/CbokResourcesCard.h"
#include "modules/datasync/plugin/MobileDevicesCard.h"
#include "modules/datasync/plugin/VqePosesCard.h"
#include "modules/datasync/plugin/VqposBookings.h"
#include "modules/datasync/plugin/VqposOffers.h"
#include "modules/datasync/plugin/VqposSessionSummary.h"
#include "modules/datasync/plugin/dasMobileData.h"
#include "modules/datasync/plugin/aldPosesCard.h"
#include "modules/datasync/plugin/aldSync.h"
#include "modules/datasync/plugin/casPosesCard.h"
#include "modules/datasync/plugin/casSync.h"
#include "modules/datasync/plugin/VqposSettingCards.h"
#include "modules/datasync/plugin/ViewTrvBills.h"
#include "modules/datasync/plugin/ViewVqposBills.h"
#include "modules/datasync/plugin/vqeSyncs.h"
#include "modules/datasync/plugin/vqposAccMatPrices.h"
#include "modules/datasync/plugin/vqposUsers.h"
#include "modules/datasync/plugin/trvSync.h"
#include "modules/datasync/plugin/vqposSync.h"

#include "modules/agenda/agnClassesWorks.h"
#include "modules/agenda/agnNews.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmScriptor.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"

#include <string>

// ---------------------------------------------------------------- placeholders

TdasPlaceholderForm::TdasPlaceholderForm() {
    SetName("dasPlaceholderForm");
    SetClientSize(420, 120);
    SetPosition(poMainFormCenter);
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    NoteLbl.SetName("NoteLbl");
    NoteLbl.SetParent(this);
    // With automatic sizing off the label keeps the width set below, so the text can be centred
    // across the form: 16 + 388 + 16 makes the client width of 420.
    NoteLbl.SetAutoSize(false);
    NoteLbl.SetBounds(16, 40, 388, 24);
    NoteLbl.SetAlignment(taCenter);
    NoteLbl.SetCaption(prmLangs::_("هذه الشاشه قيد الاعداد"));
}

// The label is a member and is destroyed before the form part of the object, so it leaves its
// parent first.
TdasPlaceholderForm::~TdasPlaceholderForm() {
    BeforeDestruction();
    NoteLbl.SetParent(nullptr);
}

std::string TdasPlaceholderForm::DeviceGuid() {
    return prmClasses::ParamAsString(Params()->ItemOfName("DeviceGuid"));
}

// One form class serves any entry without a screen of its own, so the title comes from the seed
// through the "Seed.Caption" parameter. An empty value leaves the present caption alone.
void TdasPlaceholderForm::DoParamsUpdated() {
    TdasForm::DoParamsUpdated();
    const std::string caption = prmClasses::ParamAsString(Params()->ItemOfName("Seed.Caption"));
    if (!caption.empty()) SetCaption(prmLangs::_(caption));
}

TdasPlaceholderSeed::TdasPlaceholderSeed(std::string vName)
    : TprmSingleFormSeed(std::move(vName), TprmFormSeed::FormClassOf<TdasPlaceholderForm>()) {}

// Placeholders share one form class, so an open one counts as this seed's own only when its seed
// name matches, compared without regard to case. A null form, or one that is no TprmForm, fails
// the cast and is refused.
bool TdasPlaceholderSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>&) {
    auto* form = dynamic_cast<TprmForm*>(vForm);
    return form != nullptr && rtl::SameText(form->SeedName(), Name());
}

TdasMobileDevicesFormSeed::TdasMobileDevicesFormSeed(std::string vName) : TdasPlaceholderSeed(std::move(vName)) {
    // Replaces the placeholder form the base constructor has set. The table's device rows share
    // this one card screen and are told apart by FDeviceGuid, which is set later through
    // SetDeviceGuid.
    SetFormClass(TprmFormSeed::FormClassOf<TMobileDevicesCardForm>());
    SetSecurityLevel(slUser);
    SetPrivilege("Cards");
}

// Carries the device kind over to a copy, which would otherwise keep whatever kind it held before.
// A source of another class leaves FDeviceGuid as it is.
void TdasMobileDevicesFormSeed::Assign(const TSeedItem& Source) {
    TdasPlaceholderSeed::Assign(Source);
    if (const auto* seed = dynamic_cast<const TdasMobileDevicesFormSeed*>(&Source)) FDeviceGuid = seed->FDeviceGuid;
}

// Puts the device kind among the parameters the entry is executed with, so that one card class can
// serve several kinds. A null set is left alone.
void TdasMobileDevicesFormSeed::DoUpdateExecuteParams(const std::shared_ptr<IMiscParams>& vParams) {
    TdasPlaceholderSeed::DoUpdateExecuteParams(vParams);
    if (vParams) vParams->GetParam("DeviceGuid")->SetAsString(FDeviceGuid);
}

// Matches by device kind, not by seed name as the base does. With the card open for "QueryDevice",
// the entry for "BillDevice" finds the two different and does not take that form for its own.
bool TdasMobileDevicesFormSeed::DoAcceptSingleForm(TCustomForm* vForm, const std::shared_ptr<IMiscParams>&) {
    auto* form = dynamic_cast<TMobileDevicesCardForm*>(vForm);
    return form != nullptr && rtl::SameText(form->DeviceGuid(), FDeviceGuid);
}

// ---------------------------------------------------------------- the replication actions

namespace {

// The administrator's session, after he agreed to vQuestion; nullptr else.
TvqeSession* dasstAgreedAdmin(const char* vQuestion) {
    // The rights are checked before the question, so a user who may not go on is not asked. The
    // order inside the condition matters too: the login user is read only once a connected session
    // is known to exist, and a missing user counts as no administrator.
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected() ||
        (session->LoginUser() == nullptr || !session->LoginUser()->IsAdmin))
        return nullptr;
    return prmEngines::MsgYes(vQuestion) ? session : nullptr;
}

// Gets the mode by letting a scriptor made from the session's parameters check the session's
// database. Without a scriptor or a database the answer is dmNone, at which CreateSaleDB stops as
// it does for any mode other than dmMaster.
TDatabaseMode dasstMode(TvqeSession& vSession) {
    const std::shared_ptr<IMiscParams> params = vSession.DBParams();
    std::unique_ptr<TprmCustomScriptor> scriptor = vSession.CreateScriptor(*params);
    if (scriptor == nullptr || vSession.GetDB() == nullptr) return dmNone;
    return scriptor->Check(*vSession.GetDB())->Mode();
}

} // namespace

// The two arguments go unused; they are there to fit the signature of a seed's procedure. Nothing
// happens unless an administrator is connected and says yes.
void dasSeedsTable::MakeMasterDB(TSeedItem*, const std::shared_ptr<IMiscParams>&) {
    if (TvqeSession* session = dasstAgreedAdmin(MakeMasterQuestion)) session->MakeMasterDB();
}

// Creates a slave of the session's database. The session must be connected, its user an
// administrator and its database a master; otherwise the method returns silently, before the
// question is put. A no to the question or a false result of DoGetConnectionParams also ends it
// with nothing created.
void dasSeedsTable::CreateSaleDB(TSeedItem*, const std::shared_ptr<IMiscParams>&) {
    TvqeSession* session = vqeSession();
    if (session == nullptr || !session->Connected() ||
        (session->LoginUser() == nullptr || !session->LoginUser()->IsAdmin) || dasstMode(*session) != dmMaster)
        return;
    if (!prmEngines::MsgYes(CreateSlaveQuestion)) return;
    const std::shared_ptr<IMiscParams> master = session->DBParams();
    // A separate set is filled and edited, because the master's own values are read again further
    // down and must still be unchanged then.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AssignParams(master.get());
    // Proposes a name for the new database: a master called Shop gives Shop_Slave.
    params->GetParam("DBName")->SetAsString(master->GetParam("DBName")->GetAsString() + "_Slave");
    if (!::DoGetConnectionParams(*params)) return;
    // The slave's connection is now under the plain DB names. It is copied to the DBSlave names
    // before the next loop puts the master's values back; in the reverse order it would be lost.
    // With Shop as master and Shop_Slave chosen, DBSlaveName becomes Shop_Slave and DBName is Shop
    // again.
    for (const char* key : {"Name", "Host", "Port", "UserName", "Password"})
        params->GetParam(std::string("DBSlave") + key)
            ->SetAsString(params->GetParam(std::string("DB") + key)->GetAsString());
    // The same five values as above, so a key added to one loop belongs in the other as well.
    for (const char* key : {"DBName", "DBHost", "DBPort", "DBUserName", "DBPassword"})
        params->GetParam(key)->SetAsString(master->GetParam(key)->GetAsString());
    session->CreateSlaveDB(*params);
}

// ---------------------------------------------------------------- the table

namespace {

// The kind decides which seed class dasstMake creates, how a row's Extra is read and whether
// InitSeeds sets the user level. Action and AdminAction make the same class and differ in the
// security level.
enum class TdasSeedKind { Menu, Action, AdminAction, Form, Report, Groups, News, Device };

// An unused text is an empty string and must not be null, because the code reads the first
// character of Extra and Privilege and builds a std::string from Parent.
struct TdasSeedRow {
    const char* Name;
    TdasSeedKind Kind;
    const char* Caption;
    const char* Parent;
    const char* Privilege;
    const char* Extra; // a menu's icon, a device's kind, a groups seed's table, a news seed's GUID
    // Read for Form rows alone; left out it is false, and "trvSessionSummary" is the one row that
    // sets it.
    bool IsModal = false;
};

template <class TReport> TvqReportClass dasstReport() {
    return TvqReportClass::Of<TReport>();
}

using K = TdasSeedKind;

// Names must be unique, since InitSeeds skips a name the list already holds. A report, action or
// form row also needs its name in the matching look-up below, and a report's name is the one
// RegisterForms uses for its parameters' form. Menus stand above the rows that name them as
// parent. For example, "ShbkGroupsCard" becomes a groups seed under "shpCards" with the table
// "TrvBanks" and the privilege "Cards".
const TdasSeedRow cdasSeeds[] = {
    {"Syncplug", K::Menu, "تبادل البيانات", "", "", ""},
    {"vqeSyncs", K::Menu, "التزامن", "Syncplug", "", ""},
    {"Aldelo", K::Menu, "الديلو", "Syncplug", "", ""},
    {"CasioPos", K::Menu, "كاسيو", "Syncplug", "", ""},
    {"TarvelPos", K::Menu, "نقاط تارفل", "Syncplug", "", ""},
    {"shpCards", K::Menu, "بطاقات", "TarvelPos", "", "Cards"},
    {"shpReports", K::Menu, "تقارير", "TarvelPos", "", ""},
    {"shpTools", K::Menu, "ادوات", "TarvelPos", "", ""},
    {"vqePos", K::Menu, "نقاط Velqor", "Syncplug", "", ""},
    {"vqposCards", K::Menu, "بطاقات", "vqePos", "", "Cards"},
    {"vqposReports", K::Menu, "تقارير", "vqePos", "", ""},
    {"vqposTools", K::Menu, "ادوات", "vqePos", "", ""},
    {"dasMobile", K::Menu, "جوال", "Syncplug", "", ""},
    {"MakeMasterDB", K::AdminAction, "جعل البيانات رئيسيه", "vqeSyncs", "", ""},
    {"CreateSaleDB", K::AdminAction, "انشاء بيانات فرعيه", "vqeSyncs", "", ""},
    {"ImportTarvelModels", K::Action, "استيراد نماذج تارفل", "Syncplug", "", ""},
    {"vqeSyncplug", K::Form, "تزامن البيانات", "vqeSyncs", "Cards", ""},
    {"shpPosesCard", K::Form, "بطاقة نقاط تارفل", "shpCards", "Cards", ""},
    {"shpSync", K::Form, "تزامن نقاط تارفل", "shpCards", "", ""},
    {"shpSubMaterials", K::Form, "المواد الفرعيه", "shpCards", "", ""},
    {"TrvGroupsColors", K::Form, "الوان المجموعات", "shpCards", "", ""},
    {"TrvUsers", K::Form, "المستخدمين", "shpCards", "", ""},
    {"TrvAccounts", K::Form, "العملاء", "shpCards", "", ""},
    {"TrvBanks", K::Form, "البنوك", "shpCards", "", ""},
    {"ShbkGroupsCard", K::Groups, "مجموعات البنوك", "shpCards", "Cards", "TrvBanks"},
    {"TrvOffers", K::Form, "العروض", "shpCards", "", ""},
    {"trvSessionSummary", K::Form, "استعلام التزامن", "shpReports", "", "", true},
    {"reptrvEntiers", K::Report, "حركة الفواتير", "shpReports", "Reports", ""},
    {"reptrvPrintEntiers", K::Report, "طباعه الفواتير", "shpReports", "Reports", ""},
    {"shpFixMatCodeBarcodes", K::AdminAction, "اضافه رمز الماده لجدول الباركود", "shpTools", "", ""},
    {"ViewTrvBills", K::Form, "الفواتير", "shpTools", "", ""},
    {"aldPosesCard", K::Form, "بطاقة نقاط الالديلو", "Aldelo", "Cards", ""},
    {"aldSync", K::Form, "تزامن بيانات الديلو", "Aldelo", "", ""},
    {"casPosesCard", K::Form, "بطاقة نقاط كاسيو", "CasioPos", "Cards", ""},
    {"casSync", K::Form, "تزامن نقاط كاسيو", "CasioPos", "Cards", ""},
    {"VqePosesCard", K::Form, "بطاقة نقاط فيلكور", "vqposCards", "Cards", ""},
    {"vqposRules", K::Form, "فئات المستخدمين", "vqposCards", "", ""},
    {"vqposUsers", K::Form, "المستخدمين", "vqposCards", "", ""},
    {"vqposTables", K::Form, "الطاولات", "vqposCards", "", ""},
    {"VqposPayMuniments", K::Form, "الاشعارات", "vqposCards", "", ""},
    {"VqposAccInfo", K::Form, "خيارات الحسابات", "vqposCards", "", ""},
    {"vqposAccMatPrices", K::Form, "اسعار مواد الحسابات", "vqposCards", "", ""},
    {"VqposMatPrinters", K::Form, "طابعات المواد", "vqposCards", "Cards", ""},
    {"VqposTblGroups", K::Form, "مجموعات الطاولات", "vqposCards", "Cards", ""},
    {"VqposMatGroups", K::Form, "مجموعه المواد", "vqposCards", "Cards", ""},
    {"VqposModifiersCard", K::Form, "المتغيرات", "vqposCards", "Cards", ""},
    {"CbokResourcesCard", K::Form, "موارد الحجوزات", "vqposCards", "Cards", ""},
    {"VqposBookings", K::Form, "الحجوزات", "vqposCards", "Cards", ""},
    {"VqposPmnGroups", K::Form, "مجموعه الاشعارات", "vqposCards", "", ""},
    {"vqposNews", K::News, "الاخبار", "vqposCards", "", "vqePoses"},
    {"VqposOffers", K::Form, "العروض", "vqposCards", "", ""},
    {"ViewVqposBills", K::Form, "الفواتير", "vqposTools", "", ""},
    {"vqposFixMatCodeBarcodes", K::AdminAction, "اضافه رمز الماده لجدول الباركود", "vqposTools", "", ""},
    {"VqposSessionSummary", K::Form, "استعلام التزامن", "vqposReports", "", ""},
    {"repvqposBookings", K::Report, "الحجوزات", "vqposReports", "Reports", ""},
    {"repvqposBills", K::Report, "مراجعه الفواتير", "vqposReports", "Reports", ""},
    {"repvqposPrintBills", K::Report, "طباعه الفواتير", "vqposReports", "Reports", ""},
    {"vqposSync", K::Form, "تزامن نقاط فيلكور", "vqePos", "", ""},
    {"QueryDevicesCard", K::Device, "نقاط استعلام", "dasMobile", "Cards", "QueryDevice"},
    {"BillDevicesCard", K::Device, "نقاط فواتير", "dasMobile", "Cards", "BillDevice"},
    {"MobileBills", K::Form, "بيانات الجوال", "dasMobile", "", ""},
    {"ERPDevicesCard", K::Device, "نقاط Velqor جوال", "dasMobile", "Cards", "ERPDevice"},
    {"WebDevicesCard", K::Device, "نقاط Velqor ويب", "dasMobile", "Cards", "WEBDevice"},
};

// The report of a report seed.
TvqReportClass dasstReportOf(const std::string& vName) {
    // The last return is also the fallback: any name not compared here gets the print of the own
    // points' bills, so a new report row needs its own line.
    if (vName == "reptrvEntiers") return dasstReport<TreptrvEntiers>();
    if (vName == "reptrvPrintEntiers") return dasstReport<TreptrvPrintEntiers>();
    if (vName == "repvqposBookings") return dasstReport<TrepvqposBookings>();
    if (vName == "repvqposBills") return dasstReport<TrepvqposBills>();
    return dasstReport<TrepvqposPrintBills>();
}

// The action of an action seed.
TExecuteProc dasstActionOf(const std::string& vName) {
    // A name without a line of its own falls through to the end, so a new action row left out here
    // would run the bar-code procedure.
    if (vName == "MakeMasterDB") return &dasSeedsTable::MakeMasterDB;
    if (vName == "CreateSaleDB") return &dasSeedsTable::CreateSaleDB;
    if (vName == "ImportTarvelModels")
        return [](TSeedItem*, const std::shared_ptr<IMiscParams>&) {
            // A file that cannot be read changes nothing; the user is told why.
            try {
                (void)TtrvSyncModels().Execute();
            } catch (const std::exception& E) {
                (void)prmEngines::MsgError(E.what());
            }
        };
    // Serves two rows of different menus, "shpFixMatCodeBarcodes" and "vqposFixMatCodeBarcodes".
    return &dasClasses::trvFixMatCodeBarcodes;
}

// The screen of a form seed that has one; none while it opens a placeholder.
TFormClass dasstScreenOf(const std::string& vName) {
    // The comparison is case-sensitive and the names mix styles, as in "vqposSync" and
    // "VqposSessionSummary". A misspelt name raises no error; its entry just opens the
    // placeholder.
    if (vName == "vqposSync") return TprmFormSeed::FormClassOf<TvqposSyncForm>();
    if (vName == "VqposSessionSummary") return TprmFormSeed::FormClassOf<TVqposSessionSummaryForm>();
    if (vName == "vqeSyncplug") return TprmFormSeed::FormClassOf<TvqeSyncsForm>();
    if (vName == "VqePosesCard") return TprmFormSeed::FormClassOf<TVqePosesCardForm>();
    if (vName == "MobileBills") return TprmFormSeed::FormClassOf<TdasMobileDataForm>();
    if (vName == "CbokResourcesCard") return TprmFormSeed::FormClassOf<TCbokResourcesCardForm>();
    if (vName == "VqposBookings") return TprmFormSeed::FormClassOf<TVqposBookingsForm>();
    if (vName == "vqposAccMatPrices") return TprmFormSeed::FormClassOf<TvqposAccMatPricesForm>();
    if (vName == "ViewVqposBills") return TprmFormSeed::FormClassOf<TViewVqposBillsForm>();
    if (vName == "vqposRules") return TprmFormSeed::FormClassOf<TVqposRulesCardForm>();
    if (vName == "vqposTables") return TprmFormSeed::FormClassOf<TVqposTablesCardForm>();
    if (vName == "VqposPayMuniments") return TprmFormSeed::FormClassOf<TVqposPayMunimentsCardForm>();
    if (vName == "VqposPmnGroups") return TprmFormSeed::FormClassOf<TVqposPmnGroupsCardForm>();
    if (vName == "VqposMatPrinters") return TprmFormSeed::FormClassOf<TVqposMatPrintersCardForm>();
    if (vName == "VqposMatGroups") return TprmFormSeed::FormClassOf<TVqposMatGroupsCardForm>();
    if (vName == "VqposTblGroups") return TprmFormSeed::FormClassOf<TVqposTblGroupsCardForm>();
    if (vName == "VqposModifiersCard") return TprmFormSeed::FormClassOf<TVqposModifiersCardForm>();
    if (vName == "vqposUsers") return TprmFormSeed::FormClassOf<TvqposUsersForm>();
    if (vName == "VqposAccInfo") return TprmFormSeed::FormClassOf<TVqposAccInfoForm>();
    if (vName == "VqposOffers") return TprmFormSeed::FormClassOf<TVqposOffersForm>();
    if (vName == "shpPosesCard") return TprmFormSeed::FormClassOf<TtrvPosesCardForm>();
    if (vName == "shpSync") return TprmFormSeed::FormClassOf<TtrvSyncForm>();
    if (vName == "trvSessionSummary") return TprmFormSeed::FormClassOf<TtrvSessionSummaryForm>();
    if (vName == "ViewTrvBills") return TprmFormSeed::FormClassOf<TViewTrvBillsForm>();
    if (vName == "shpSubMaterials") return TprmFormSeed::FormClassOf<TTrvSubMaterialsTblForm>();
    if (vName == "TrvGroupsColors") return TprmFormSeed::FormClassOf<TTrvGroupsColorsForm>();
    if (vName == "TrvUsers") return TprmFormSeed::FormClassOf<TTrvUsersForm>();
    if (vName == "TrvAccounts") return TprmFormSeed::FormClassOf<TTrvAccountsForm>();
    if (vName == "TrvBanks") return TprmFormSeed::FormClassOf<TTrvBanksCardForm>();
    if (vName == "TrvOffers") return TprmFormSeed::FormClassOf<TTrvOffersForm>();
    if (vName == "aldPosesCard") return TprmFormSeed::FormClassOf<TaldPosesCardForm>();
    if (vName == "aldSync") return TprmFormSeed::FormClassOf<TaldSyncForm>();
    if (vName == "casPosesCard") return TprmFormSeed::FormClassOf<TcasPosesCardForm>();
    if (vName == "casSync") return TprmFormSeed::FormClassOf<TcasSyncForm>();
    return {};
}

// A data-sync report's seed: its report takes the design shipped beside the
// program while the firm has stored none.
class TdasReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TdasReportSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        // The flag needs a parameter set to live in, so one is made when the caller gives none. A
        // set that was given is used directly, and the caller finds the flag in it afterwards.
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TvqeReportSeed::DoExecute(params, vResult);
    }
    // Keeps the class when a new instance is asked for; a plain TvqeReportSeed would run without
    // setting the flag.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TdasReportSeed>(Name()); }
};

// Makes the one seed for a row and returns it for InitSeeds to finish. A level is set here for
// AdminAction alone; the user level and the table's privilege are left to the caller.
TSeedItem* dasstMake(TSeedItems* vItems, const TdasSeedRow& vRow) {
    switch (vRow.Kind) {
    case K::Menu: {
        auto* seed = TSeedItem::Create<TSubMenuSeed>(vItems, vRow.Name, vRow.Caption, std::string(vRow.Parent),
                                                     TSeedOptions{doSubMenu});
        // Of the menus only "shpCards" and "vqposCards" name an icon; for the others no icon is
        // set here.
        if (*vRow.Extra != '\0') seed->SetIconName(vRow.Extra);
        return seed;
    }
    case K::Action:
    case K::AdminAction: {
        auto* seed = TSeedItem::Create<TProcSeed>(vItems, vRow.Name, dasstActionOf(vRow.Name));
        seed->SetCaption(vRow.Caption);
        seed->SetParent(vRow.Parent);
        // InitSeeds passes over both action kinds when it sets the user level, so this level
        // stands.
        if (vRow.Kind == K::AdminAction) seed->SetSecurityLevel(slAdmin);
        return seed;
    }
    case K::Report: {
        auto* seed = TSeedItem::Create<TdasReportSeed>(vItems, vRow.Name, dasstReportOf(vRow.Name));
        seed->SetCaption(vRow.Caption);
        seed->SetParent(vRow.Parent);
        return seed;
    }
    case K::Groups: {
        auto* seed = TSeedItem::Create<TvqeElmGroupsSeed>(vItems, vRow.Name);
        seed->SetCaption(vRow.Caption);
        seed->SetParent(vRow.Parent);
        seed->TableName = vRow.Extra;
        return seed;
    }
    case K::News: {
        auto* seed = TSeedItem::Create<TagnNewsSeed>(vItems, vRow.Name);
        seed->SetFormClass(TprmFormSeed::FormClassOf<TagnNewsForm>());
        seed->SetCaption(vRow.Caption);
        seed->SetParent(vRow.Parent);
        seed->SetNewsGuid(vRow.Extra);
        return seed;
    }
    case K::Device: {
        auto* seed = TSeedItem::Create<TdasMobileDevicesFormSeed>(vItems, vRow.Name);
        seed->SetCaption(vRow.Caption);
        seed->SetParent(vRow.Parent);
        seed->SetDeviceGuid(vRow.Extra);
        return seed;
    }
    // Form rows leave the switch and are handled below, where a screen may or may not be found.
    // There is no default, so a kind added without a case would end up there too.
    case K::Form:
        break;
    }
    if (const TFormClass screen = dasstScreenOf(vRow.Name)) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vItems, vRow.Name, screen);
        seed->SetCaption(vRow.Caption);
        seed->SetParent(vRow.Parent);
        seed->SetIsModal(vRow.IsModal);
        return seed;
    }
    auto* seed = TSeedItem::Create<TdasPlaceholderSeed>(vItems, vRow.Name);
    seed->SetCaption(vRow.Caption);
    seed->SetParent(vRow.Parent);
    seed->SetIsModal(vRow.IsModal);
    return seed;
}

} // namespace

// Called by TGuidasAgent after TdasAgent has added its seeds. It can run again on the same list
// without doubling anything, and a null list is ignored.
void dasSeedsTable::InitSeeds(TSeedItems* vItems) {
    if (vItems == nullptr) return;
    for (const TdasSeedRow& row : cdasSeeds) {
        // The first seed under a name wins: one added earlier is kept with its own settings and
        // the row is passed over.
        if (vItems->Find(row.Name) != nullptr) continue;
        TSeedItem* seed = dasstMake(vItems, row);
        // Screens, reports, groups, news and devices get the user level. Menus and actions are
        // left out; setting slUser on the latter would undo the slAdmin that dasstMake gave
        // "MakeMasterDB".
        if (row.Kind != K::Menu && row.Kind != K::Action && row.Kind != K::AdminAction) seed->SetSecurityLevel(slUser);
        // An empty privilege leaves the seed's own untouched, as for "shpSync", while
        // "shpPosesCard" gets "Cards".
        if (*row.Privilege != '\0') seed->SetPrivilege(row.Privilege);
    }
}
