/*
 * Narrows the look-ups, the bill kinds list and the report filter of the medical screens, and
 * fills the dental chart from a patient's billed treatments. A look-up names its table or view in
 * its constructor; a DoGatherSQL override lets the base build the query first and then adds joins
 * and conditions to the same gather, so a derived edit tightens what its parent set up. The
 * clinics list and the chart read through the session's transaction: without one the former throws
 * and the latter stays empty. The descriptor filter is registered while the program's static
 * objects are built.
 */
#include "modules/medical/medDBCtrls.h"

#include "modules/medical/medCharts.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <string>

// ---- the bases of the medical screens ---------------------------------------------------------

TmedForm::~TmedForm() {
    // Before the base's destructor runs.
    FClinics.reset();
}

// FClinics is set only once the TmedClinics object has been made, so after an exception the next
// call tries again.
TmedClinics& TmedForm::Clinics() {
    if (!FClinics) {
        TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
        if (transaction == nullptr) throw Exception("Cannot read the clinics: no session is open");
        FClinics = std::make_unique<TmedClinics>(*transaction);
    }
    return *FClinics;
}

// ---- look-ups ---------------------------------------------------------------------------------

TmedClinicsEdit::TmedClinicsEdit() {
    SetTableName("viewClinics");
}

TmedDoctorsEdit::TmedDoctorsEdit() {
    SetTableName("viewDrLookups");
}

void TmedDoctorsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaAccountsEdit::DoGatherSQL(vGather);
    // Clinic 0 means that none is chosen: the query stays as the base built it.
    if (FClinic == 0) return;
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) return;
    // Empty for a clinic without doctor group: every doctor.
    const std::string doctors = agent->LookupClncDoctors(FClinic);
    if (doctors.empty()) return;
    vGather.FilterAny(TSQLName("ElmID"), std::string_view(doctors));
}

// The inner join turns a list of accounts into a list of patients, as an account with no row in
// Patients drops out. A row in PntInfo marks a patient as present, so its existence alone is
// tested. The alias pli differs from pin and pout because the derived edits join PntInfo once more
// to the same query.
void TmedPatientsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqaAccountsEdit::DoGatherSQL(vGather);
    const TSQLText element = vGather.DBName(TSQLName("ElmID"));
    vGather.RegisterJoin("inner join \"Patients\" on \"PntID\" = %s", {element});
    switch (FPntLeach) {
    case plcLogged:
        vGather.RegisterJoin(TSQLText("inner join \"PntInfo\" pli on pli.\"PtiPatient\" = \"PntID\""));
        break;
    case plcLoggedOut:
        vGather.FilterCustom("%s not in (select \"PtiPatient\" from \"PntInfo\")", {element}, "and");
        break;
    case plcAll:
        break;
    }
}

// With PntLeach at plcLoggedOut this join contradicts the parent's condition and the list is
// empty.
void TmedPatientsInEdit::DoGatherSQL(TSQLGather& vGather) {
    TmedPatientsEdit::DoGatherSQL(vGather);
    vGather.RegisterJoin("inner join \"PntInfo\" pin on pin.\"PtiPatient\" = %s", {vGather.DBName(TSQLName("ElmID"))});
}

void TmedPatientsOutEdit::DoGatherSQL(TSQLGather& vGather) {
    TmedPatientsEdit::DoGatherSQL(vGather);
    // The left join keeps a patient with no PntInfo row and leaves pout.PtiPatient null there, so
    // the null test below keeps just the absent ones.
    vGather.RegisterJoin("left join \"PntInfo\" pout on pout.\"PtiPatient\" = %s",
                         {vGather.DBName(TSQLName("ElmID"))});
    vGather.FilterCustom(TSQLText("pout.\"PtiPatient\" is null"), "and");
}

TmedServicesEdit::TmedServicesEdit() {
    SetTableName("viewMedServices");
}

TmedMedicinesEdit::TmedMedicinesEdit() {
    SetTableName("viewMedcLookups");
}

TmedOrgansEdit::TmedOrgansEdit() {
    SetTableName("Organs");
}

TmdsvClassesEdit::TmdsvClassesEdit() {
    SetTableName("MdsvClasses");
    KeyField = "MvcID";
    NameField = "MvcName";
}

TmedTreatmentsEdit::TmedTreatmentsEdit() {
    SetTableName("Treatments");
    KeyField = "TrtID";
    NameField = "TrtName";
}

void TmedTreatmentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    vGather.FilterData(TSQLName("TrtAccount"), FPatient);
    switch (FTrtLeach) {
    // A course counts as open for as long as its closing date is null.
    case tlcOpen:
        vGather.FilterCustom("%s is null", {vGather.DBName(TSQLName("TrtCloseDate"))}, "and");
        break;
    case tlcClosed:
        vGather.FilterCustom("%s is not null", {vGather.DBName(TSQLName("TrtCloseDate"))}, "and");
        break;
    case tlcAll:
        break;
    }
}

// ---- lists and boxes --------------------------------------------------------------------------

void TmedServicesMunListBox::DoGatherSQL(TSQLGather& vGather) {
    TMunimentsListBox::DoGatherSQL(vGather);
    vGather.FilterStr(TSQLName("MunGuid"), "msrvBill");
}

void TmedChartsBox::DoCreateRuntimeItems() {
    Items()->Add("", "");
    const TmedCharts& charts = medClasses::medCharts();
    for (Integer i = 0; i < charts.Count(); ++i)
        Items()->Add(charts.Items(i)->Caption(), charts.Items(i)->Name());
}

void TmedDBDenture::Reload(const std::shared_ptr<IMiscParams>& vParams) {
    const Integer patient = vParams ? prmClasses::ParamAsInteger(vParams->ItemOfName("Patient")) : 0;
    TTeethArray teeth;
    BuildTeethArray(teeth);
    BeginUpdate();
    // The destructor calls EndUpdate on every way out, the early returns and a throw from the
    // database included, so BeginUpdate is always matched.
    struct TEndUpdate {
        TmedDBDenture& Chart;
        ~TEndUpdate() { Chart.EndUpdate(); }
    } endUpdate{*this};
    // The chart is emptied before the checks on patient and transaction, so a former patient's
    // treatments do not stay when either is missing.
    Teeth().ClearTreatments();
    for (TToothIndex index = 1; index <= TTeeth::Count; ++index)
        Teeth().Items(index).SetIsLactic(false);
    // No patient: nothing, rather than every patient's treatments.
    if (patient == 0) return;
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"SbilID\", \"ElmName\", \"MdsvColor\", \"ToothID\", \"DntClass\" from "
                                   "\"viewdntBills\" where \"SbilAccount\" = ?Patient order by \"SbilID\"");
    kvFields::WriteAsInteger(command->Param("Patient"), patient);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const Int64 tooth = kvFields::ReadAsInt64(command->Field("ToothID"));
        const Integer trtClass = kvFields::ReadAsInteger(command->Field("DntClass"));
        // Checked before the casts and look-ups below, which rely on both numbers being in range:
        // a class equal to dntTreatmentClassCount is already one too many.
        if (!TTeethArray::IsToothID(tooth) || trtClass < 0 || trtClass >= dntTreatmentClassCount) continue;
        const Integer color = kvFields::ReadAsInteger(command->Field("MdsvColor"));
        TTooth& place = Teeth().Items(teeth[static_cast<TToothID>(tooth)].ToothIndex);
        // A primary tooth's treatment shows its position as the primary tooth.
        if (teeth[static_cast<TToothID>(tooth)].IsLactic) place.SetIsLactic(true);
        TdntTreatment::Create(place,
                              static_cast<TdntTreatmentClass>(trtClass),
                              kvFields::ReadAsInt64(command->Field("SbilID")),
                              kvFields::ReadAsString(command->Field("ElmName")), color == 0 ? clNone : color);
    }
}

void TmedAccDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TvqaAccDscFilter::DoInitSQLFilterData(Data);
    // Set after the base has filled the same structure, so that this filter's own ID stands.
    Data.FilterID = medDBCtrls::PntDscFilterID;
}

void TmedAccDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqaAccDscFilter::DoEnumDscGuids(Guids);
    Guids.emplace_back("Patients");
}

std::unique_ptr<TvqeCustomDscFilter> TmedAccDscFilter::NewItem() const {
    return rtl::New<TmedAccDscFilter>();
}

namespace {

struct TmedDBCtrlsRegistrar {
    TmedDBCtrlsRegistrar() {
        // The check keeps the ID from being registered twice.
        if (prmSQL::SQLFilterClasses().Find(medDBCtrls::PntDscFilterID) == nullptr)
            prmSQL::RegisterSQLFilters<TmedAccDscFilter>();
    }
} medDBCtrlsRegistrar;

} // namespace
