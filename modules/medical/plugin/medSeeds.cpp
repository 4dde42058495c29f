/*
 * Builds the medical part of the program's menu from two static tables and ties it to the medical
 * agent. RegisterSeeds walks the group table, then the seed table, handing each row to MakeSeed,
 * which turns the row's Kind into a seed of the right class and leaves report rows to
 * MakeReportSeed. Caption, parent, privilege and security level are put on afterwards, in one
 * place for all rows. TGuimedAgent calls RegisterSeeds from InitSeeds once its base class has
 * added its own seeds, and DoOpen makes the first kinds after the base class has opened. The
 * static object at the end registers the agent class when this code is loaded.
 */
#include "modules/medical/plugin/medSeeds.h"

#include "modules/medical/plugin/medCards.h"
#include "modules/medical/plugin/medChartsCalibrate.h"
#include "modules/medical/plugin/medDentalChart.h"
#include "modules/medical/plugin/medDocumentForms.h"
#include "modules/medical/plugin/medDrDesk.h"
#include "modules/medical/plugin/medPlugScreens.h"
#include "modules/medical/plugin/medPntFile.h"
#include "modules/medical/plugin/medReception.h"
#include "modules/medical/plugin/medReceptionProps.h"
#include "modules/medical/plugin/medReportForms.h"
#include "modules/medical/plugin/msrvBills.h"

#include "modules/medical/medReports.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnManageHTMLTemplates.h"
#include "modules/services/ServicesPay.h"
#include "modules/services/srvClasses.h"

#include "modules/accounting/reports/vqaReportsSeeds.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeManageMuniments.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include <string>
#include <vector>

namespace {

// The menu groups, in the menu's order.
struct TmedGroupEntry {
    const char* Name;
    const char* Caption;
    // Name of the group this one hangs under, not its caption. It is empty for the medical menu
    // itself, which has no group above it.
    const char* Parent;
    // An empty string means no icon is set, as for the medical menu and the bills group. It must
    // not be a null pointer, because RegisterSeeds reads its first character.
    const char* Icon;
};

// RegisterSeeds walks this table from the top, so "Medicals" is created before the five groups
// that name it as their parent. Keep a parent above its children when adding a group.
const TmedGroupEntry cMedGroups[] = {
    {medSeeds::MedicalMenu, "طبي", "", ""},
    {medSeeds::CardsMenu, "بطاقات", medSeeds::MedicalMenu, "Cards"},
    {medSeeds::TablesMenu, "جداول", medSeeds::MedicalMenu, "Tables"},
    {medSeeds::ReportsMenu, "تقارير", medSeeds::MedicalMenu, "Reports"},
    {medSeeds::ToolsMenu, "ادوات", medSeeds::MedicalMenu, "Tools"},
    {medSeeds::BillsMenu, "فواتير", medSeeds::MedicalMenu, ""},
};

// Selects the branch of MakeSeed. RegisterSeeds uses the returned seed straight away, so a kind
// used in cMedSeeds must have a case there. Several rows may share one kind: mekTableCard serves
// seven cards and mekReport six reports, told apart by the row's name.
enum TmedEntryKind : int { mekPending, mekReception, mekGroups, mekTree, mekTemplates, mekServicesPay, mekClinics, mekBookClinics, mekDoctors, mekPatients, mekUserOptions, mekSrvLimits, mekDentalChart, mekSrvBills, mekChartsCalibrate, mekTableCard, mekPrescriptions, mekPreviews, mekReport, mekPntFile, mekDrPatients, mekClncServices };

// One seed of the menu: what it opens and with which rights.
struct TmedSeedEntry {
    // More than a label: it is the key looked up with Find, and for mekTableCard and mekReport it
    // also decides which form or report is made. Renaming such a row means changing the matching
    // test as well.
    const char* Name;
    const char* Caption;
    const char* Parent;
    TmedEntryKind Kind;
    // A row that stops after its kind gets "Cards" and the empty defaults below. To reach a later
    // field a row must spell out the ones before it, which is why the template rows repeat "Cards"
    // and three empty strings before their tag.
    const char* Privilege = "Cards";
    // Table and Chain are read for mekGroups and mekTree rows only; Report is read for mekTree
    // alone. Setting them on a row of another kind has no effect.
    const char* Table = "";
    const char* Chain = "";
    const char* Report = "";
    // Read for two kinds: mekSrvBills passes it to SetSrvClass and mekTemplates to SetTag. The
    // template rows carry 151 and 155, the same numbers DeclareTemplateClasses declares, so change
    // both places together.
    Integer Tag = 0;
};

// The screens, kinds and reports, in the menu's order. The screens not
// built yet open their notice (Pending).
const TmedSeedEntry cMedSeeds[] = {
    {"BookClinicsCard", "تصنيف العيادات", medSeeds::CardsMenu, mekBookClinics},
    // The services' cards group; without it the main window shows it at the top.
    {"MedStatesCard", "حالات الفواتير", "srvCards", mekTableCard},
    {"OrgansCard", "الاعضاء", medSeeds::CardsMenu, mekTableCard},
    {"ClinicsCard", "العيادات", medSeeds::CardsMenu, mekClinics},
    {"DoctorsCard", "الاطباء", medSeeds::CardsMenu, mekDoctors},
    {"MedicinesCard", "الادويه", medSeeds::CardsMenu, mekTableCard},
    {"PatientsCard", "المرضى", medSeeds::CardsMenu, mekPatients},
    {"medUserOptions", "خيارات المستخدمين", medSeeds::ToolsMenu, mekUserOptions},
    {"medChartsCalibrate", "معايره المخططات", medSeeds::ToolsMenu, mekChartsCalibrate},
    {"viewPntFile", "الملف الطبي", medSeeds::ToolsMenu, mekPntFile},
    {"DrSrvLimits", "حدود اسعار الخدمات", medSeeds::ToolsMenu, mekSrvLimits},
    {"PntLoginCard", "سجل دخول المرضى", medSeeds::ToolsMenu, mekTableCard},
    {"TreatmentsCard", "الجولات العلاجيه", medSeeds::ToolsMenu, mekTableCard},
    {"MdsvClassesCard", "اصناف المعالجات", medSeeds::CardsMenu, mekTableCard},
    {"MedServicesCard", "المعالجات", medSeeds::CardsMenu, mekTableCard},
    {"DoctorsGroupsCard", "مجموعات الاطباء", medSeeds::CardsMenu, mekGroups, "Cards", "viewDoctors", "Doctors"},
    {"MdsvGroupsCard", "مجموعات المعالجات", medSeeds::CardsMenu, mekGroups, "Cards", "viewMedServices", "MedServices"},
    {"MedicinesTree", "دليل الادويه", medSeeds::CardsMenu, mekTree, "", "viewMedicines", "Medicines", "repMatTree"},
    {"MdsvTree", "دليل المعالجات", medSeeds::CardsMenu, mekTree, "", "viewMedServices", "MedServices", "repMdsvTree"},
    {"medClinicCalls", "نماذج النداءات", medSeeds::CardsMenu, mekTemplates, "Cards", "", "", "", 151},
    {"medEntrySMS", "نماذج رسائل الترحيب", medSeeds::CardsMenu, mekTemplates, "Cards", "", "", "", 155},
    {"msrvBills", "الخدمات", medSeeds::BillsMenu, mekSrvBills, "Cards", "", "", "", msrvBills::SrvClass},
    {"MsrvPays", "تسديد الخدمات", medSeeds::BillsMenu, mekServicesPay},
    {medSeeds::ReceptionSeed, "الاستقبال", medSeeds::BillsMenu, mekReception},
    {"medDentalChart", "مخطط الاسنان", medSeeds::BillsMenu, mekDentalChart},
    {"medPreviews", "تقرير المعاينه", medSeeds::BillsMenu, mekPreviews},
    {"medPrescriptions", "الوصفات", medSeeds::BillsMenu, mekPrescriptions},
    {"DrPatients", "المرضى", medSeeds::BillsMenu, mekDrPatients, ""},
    {"ClncServices", "خدمات عياده", medSeeds::BillsMenu, mekClncServices},
    {"repPatients", "المرضى", medSeeds::ReportsMenu, mekReport, "Reports"},
    {"repPntFiles", "الملف الطبي", medSeeds::ReportsMenu, mekReport, "Reports"},
    {"repmedServices", "حركة الخدمات الطبيه", medSeeds::ReportsMenu, mekReport, "Reports"},
    {"repDoctorServices", "معالجات الطبيب", medSeeds::ReportsMenu, mekReport, "Reports"},
    {"repDoctorPayments", "اشعارات الطبيب", medSeeds::ReportsMenu, mekReport, "Reports"},
    {"repPrescriptions", "الوصفات الطبيه", medSeeds::ReportsMenu, mekReport, "Reports"},
};

// A medical report's seed of the filters of TBase: its report takes the
// design shipped beside the program while the firm has stored none.
template <class TBase> class TmedReportSeedOf : public TBase {
public:
    using TBase::TBase;

protected:
    // The flag has to be in the parameters before TBase::DoExecute runs, since the base class does
    // the rest of the work with them. A caller may pass no parameters; a fresh set is then made so
    // that the flag has somewhere to go.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        // When the caller did pass parameters, this writes into the caller's own object, so the
        // flag is still set there after the call.
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TBase::DoExecute(params, vResult);
    }
    // Creates an object of this template and not of TBase, so the new instance keeps the DoExecute
    // above. Only the name is handed over here.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TmedReportSeedOf>(this->Name()); }
};

// The report seeds: the report class and the filters each seed offers.
TSeedItem* MakeReportSeed(TSeedItems* vSeeds, const std::string& vName) {
    // Each test pairs a report class with the seed class whose filters suit it. The patients and
    // the medical file share one filter seed, and the two services reports share another,
    // differing only in the report class.
    if (vName == "repPatients")
        return TSeedItem::Create<TmedReportSeedOf<TmedFiltersReportSeed>>(vSeeds, vName,
                                                                          TvqReportClass::Of<TrepPatients>());
    if (vName == "repPntFiles")
        return TSeedItem::Create<TmedReportSeedOf<TmedFiltersReportSeed>>(vSeeds, vName,
                                                                          TvqReportClass::Of<TrepPntFiles>());
    if (vName == "repmedServices")
        return TSeedItem::Create<TmedReportSeedOf<TsrvFiltersReportSeed>>(vSeeds, vName,
                                                                          TvqReportClass::Of<TrepmedServices>());
    if (vName == "repDoctorServices")
        return TSeedItem::Create<TmedReportSeedOf<TsrvFiltersReportSeed>>(vSeeds, vName,
                                                                          TvqReportClass::Of<TrepDoctorServices>());
    if (vName == "repDoctorPayments")
        return TSeedItem::Create<TmedReportSeedOf<TvqaPayFiltersReportSeed>>(vSeeds, vName,
                                                                             TvqReportClass::Of<TrepDoctorPayments>());
    // Reached by any name not tested above, which among the present rows is "repPrescriptions"
    // alone. A new report row needs its own test before this line, or it opens the prescriptions
    // report under its own caption.
    return TSeedItem::Create<TmedReportSeedOf<TvqeReportSeed>>(vSeeds, vName, TvqReportClass::Of<TrepPrescriptions>());
}

// Creates the seed inside vSeeds and sets only what is peculiar to its kind; the common properties
// are left to RegisterSeeds. For example, the "MedicinesTree" row yields a TvqeTreeSeed with table
// "viewMedicines", chain "Medicines" and report "repMatTree".
TSeedItem* MakeSeed(TSeedItems* vSeeds, const TmedSeedEntry& vEntry) {
    // Held as std::string so that the comparisons in the table card branch compare text and not
    // the addresses of two literals.
    const std::string name = vEntry.Name;
    switch (vEntry.Kind) {
    case mekPending:
        return TSeedItem::Create<TmedPendingSeed>(vSeeds, name);
    case mekReport:
        return MakeReportSeed(vSeeds, name);
    case mekPntFile:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TviewPntFileForm>());
    case mekDrPatients:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TDrPatientsForm>());
    case mekClncServices:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TClncServicesForm>());
    case mekReception: {
        auto* seed =
            TSeedItem::Create<TvqMunFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TPatientEntriesForm>());
        // The other TvqMunFormSeed branches, prescriptions, examinations and services payment, do
        // not set this; the reception alone is marked single.
        seed->SetIsSingle(true);
        return seed;
    }
    case mekPrescriptions:
        return TSeedItem::Create<TvqMunFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TmedPrescriptionsForm>());
    case mekPreviews:
        return TSeedItem::Create<TvqMunFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TmedPreviewsForm>());
    case mekSrvBills: {
        auto* seed = TSeedItem::Create<TsrvMunFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TmsrvBillsForm>());
        seed->SetSrvClass(vEntry.Tag);
        return seed;
    }
    // The name picks the form. The last alternative has no test of its own and serves
    // "MdsvClassesCard", so a new table card must be added to the chain before it, or it would
    // open the classes card.
    case mekTableCard: {
        const TFormClass form = name == "MedStatesCard"    ? TprmFormSeed::FormClassOf<TMedStatesCardForm>()
                                : name == "OrgansCard"     ? TprmFormSeed::FormClassOf<TOrgansCardForm>()
                                : name == "PntLoginCard"   ? TprmFormSeed::FormClassOf<TPntLoginCardForm>()
                                : name == "TreatmentsCard" ? TprmFormSeed::FormClassOf<TTreatmentsCardForm>()
                                : name == "MedicinesCard"  ? TprmFormSeed::FormClassOf<TMedicinesCardForm>()
                                : name == "MedServicesCard" ? TprmFormSeed::FormClassOf<TMedServicesCardForm>()
                                                           : TprmFormSeed::FormClassOf<TMdsvClassesCardForm>();
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, form);
    }
    case mekClinics:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TClinicsCardForm>());
    case mekDoctors:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TDoctorsCardForm>());
    case mekPatients:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TPatientsCardForm>());
    case mekUserOptions:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TmedUserOptionsForm>());
    case mekSrvLimits:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TDrSrvLimitsForm>());
    case mekDentalChart:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TmedDentalChartForm>());
    case mekChartsCalibrate:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name,
                                                      TprmFormSeed::FormClassOf<TmedChartsCalibrateForm>());
    case mekBookClinics:
        return TSeedItem::Create<TprmSingleFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TBookClinicsCardForm>());
    case mekServicesPay:
        return TSeedItem::Create<TvqMunFormSeed>(vSeeds, name, TprmFormSeed::FormClassOf<TServicesPayForm>());
    case mekGroups: {
        auto* seed = TSeedItem::Create<TvqeElmGroupsSeed>(vSeeds, name);
        seed->TableName = vEntry.Table;
        seed->ChainGuid = vEntry.Chain;
        return seed;
    }
    case mekTree: {
        auto* seed = TSeedItem::Create<TvqeTreeSeed>(vSeeds, name);
        seed->TableName = vEntry.Table;
        seed->ChainGuid = vEntry.Chain;
        seed->ReportName = vEntry.Report;
        return seed;
    }
    case mekTemplates: {
        // One form class serves both template rows; the tag set below is what tells the calls
        // (151) from the welcome messages (155).
        auto* seed = TSeedItem::Create<TprmFormSeed>(vSeeds, name,
                                                      TprmFormSeed::FormClassOf<TagnManageHTMLTemplatesForm>());
        seed->SetIsModal(true);
        seed->SetTag(vEntry.Tag);
        return seed;
    }
    }
    // Reached only when the kind matches no case above.
    return nullptr;
}

// The template classes of the clinics' calls and the entries' messages, once per process.
void DeclareTemplateClasses() {
    // A function-local static is initialised on the first call only, so the lambda runs once
    // however often RegisterSeeds is called. The value itself carries no meaning.
    static const bool declared = [] {
        agnClasses::CreateHtplVariable(151, {"Doctor", "Clinic", "Patient", "Number"});
        agnClasses::CreateHtplVariable(155, {"Date", "AltDate", "Patient", "Doctor", "Clinic"});
        return true;
    }();
    (void)declared;
}

} // namespace

// Can be run again on a list that is already filled: each name is looked up first and an existing
// seed is left exactly as it is, so its caption, parent and rights are not set anew.
void medSeeds::RegisterSeeds(TSeedItems* vSeeds) {
    // Without a list nothing at all happens; the template classes and report forms at the end are
    // not registered either.
    if (vSeeds == nullptr) return;
    for (const TmedGroupEntry& group : cMedGroups) {
        if (vSeeds->Find(group.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TSubMenuSeed>(vSeeds, group.Name, group.Caption, std::string(group.Parent),
                                                     TSeedOptions{doSubMenu});
        // Groups carry no security level of their own, while the seeds below get slUser and the
        // kinds' screen slAdmin.
        seed->SetSecurityLevel(slNone);
        if (*group.Icon != '\0') seed->SetIconName(group.Icon);
    }
    for (const TmedSeedEntry& entry : cMedSeeds) {
        if (vSeeds->Find(entry.Name) != nullptr) continue;
        TSeedItem* seed = MakeSeed(vSeeds, entry);
        seed->SetCaption(entry.Caption);
        seed->SetParent(entry.Parent);
        // This may be an empty string, as for the two trees and "DrPatients", and is set all the
        // same, replacing whatever the seed was created with.
        seed->SetPrivilege(entry.Privilege);
        seed->SetSecurityLevel(slUser);
    }
    // The medical kinds, so that a new firm can make its reception kinds.
    if (vSeeds->Find(KindsSeed) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, KindsSeed, TprmFormSeed::FormClassOf<TmedKindsForm>());
        seed->SetCaption("انواع المستندات الطبيه");
        seed->SetParent(MedicalMenu);
        seed->SetSecurityLevel(slAdmin);
    }
    // These three calls stand outside the name checks, so they are made on every run, even when no
    // seed had to be added.
    DeclareTemplateClasses();
    medReceptionProps::Register();
    medReportForms::Register();
}

void TGuimedAgent::InitSeeds(TSeedItems* vSeeds) {
    // The base class goes first, so a name it has already put in the list is kept and
    // RegisterSeeds skips its own row of that name.
    TmedAgent::InitSeeds(vSeeds);
    medSeeds::RegisterSeeds(vSeeds);
}

namespace {

// The kinds a new firm starts with, made once by its first administrator's
// log-in with their settings empty, named in the client's language: the
// reception, the medical service bill and the settling of services, so that
// the reception is on the menu from the first day. The firm keeps (Registry
// "Medical", 0, "FirstKinds") the version of this list it was given.
const std::vector<vqeManageMuniments::TFirstKind> cMedicalsFirstKinds = {
    {"PatientEntry", 1},
    {"msrvBill", 1},
    {"MsrvPay", 1},
};

} // namespace

void TGuimedAgent::DoOpen(TvqeSession* vSession) {
    TmedAgent::DoOpen(vSession);
    // The base class is told of the opening even with a null session, but first kinds need a real
    // one, because the session is passed on by reference.
    if (vSession == nullptr) return;
    (void)vqeManageMuniments::MakeFirstKinds(*vSession, "Medical", cMedicalsFirstKinds);
}

namespace {

// The constructor runs during static initialisation, so the agent class is registered without
// anyone calling into this code. The registered text is the same as what ClassName returns.
struct TmedicalsRegistrar {
    TmedicalsRegistrar() { RegisterAgents<TGuimedAgent>("TGuimedAgent"); }
} medicalsRegistrar;

} // namespace
