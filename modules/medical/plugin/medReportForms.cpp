/*
 * Holds the parameter forms of the medical reports. Each constructor stacks its controls in one
 * column between MrfStart and MrfFinish, and DoGatherReportParams later copies their values into
 * the report's parameters by name, after the base class has done its part. The parameter names are
 * the link to the reports, so renaming one here means renaming it in the report that reads it.
 * Register ties report names to forms, and one form may serve several reports.
 */
#include "modules/medical/plugin/medReportForms.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

// The form's frame: named, captioned, in the language's direction.
void MrfStart(TCustomForm& vForm, const char* vName, const char* vCaption) {
    vForm.SetName(vName);
    vForm.SetCaption(_(vCaption));
    // Without an application object the form keeps its default direction. MrfFinish reads this
    // mode back to mirror the form, so MrfStart has to run first.
    if (Application() != nullptr) vForm.SetBiDiMode(Application()->BiDiMode());
}

// One column of vRows rows, read for the language.
void MrfFinish(TCustomForm& vForm, Integer vRows) {
    // vRows is the last row used plus one: a form with controls at rows 0 to 3 passes 4. A smaller
    // number would cut off the lowest control.
    vForm.SetClientSize(2 * vqaPlace::FirstLeft + vqaPlace::ColumnWidth, vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 8);
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

// The caption is set after Labelled, so the translated text is the one that stands. vChecked is
// the state the box opens in.
void MrfCheck(TprmCheckBox& vCheck, TWinControl* vParent, const char* vName, const char* vCaption, Integer vRow,
              bool vChecked) {
    vqaPlace::Labelled(vCheck, vParent, vName, nullptr, vCaption, 0, vRow);
    vCheck.SetCaption(_(vCaption));
    vCheck.SetChecked(vChecked);
}

// Takes Int64 so that look-up values and plain integers share one helper; the value is narrowed to
// Integer, which an id must therefore fit.
void MrfInt(IMiscParams& vParams, const char* vName, Int64 vValue) {
    vParams.GetParam(vName)->SetAsInteger(static_cast<Integer>(vValue));
}

// An unticked box is written as false and not left out, so the report finds the parameter set
// either way.
void MrfBool(IMiscParams& vParams, const char* vName, const TprmCheckBox& vCheck) {
    vParams.GetParam(vName)->SetAsBoolean(vCheck.Checked());
}

// Checks name by name: a report that already has a form keeps it, and the remaining names in the
// list are still registered.
template <class TForm> void MrfRegister(std::initializer_list<const char*> vNames) {
    for (const char* name : vNames)
        if (vqClasses::repForms()->FindForm(std::string(name)) == nullptr)
            vqClasses::RegisterReportForm<TForm>(std::string(name));
}

} // namespace

// Can run more than once in a process, since MrfRegister passes over the names it finds.
void medReportForms::Register() {
    // One parameter form for both: the report alone keeps to the user's doctor.
    MrfRegister<TrepmedServicesForm>({"repmedServices", "repDoctorServices"});
    MrfRegister<TrepPrescriptionsForm>({"repPrescriptions"});
    MrfRegister<TrepDoctorPaymentsForm>({"repDoctorPayments"});
    MrfRegister<TrepPatientsForm>({"repPatients"});
    MrfRegister<TrepPntFilesForm>({"repPntFiles"});
}

// ---- services movement --------------------------------------------------------------------------

TrepmedServicesForm::TrepmedServicesForm() {
    MrfStart(*this, "repmedServicesForm", "حركة الخدمات");
    vqaPlace::Labelled(SrvEdit, this, "SrvEdit", nullptr, "الخدمة", 0, 0);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 1);
    vqaPlace::Labelled(AccBenefitEdit, this, "AccBenefitEdit", nullptr, "المستفيد", 0, 2);
    vqaPlace::Labelled(SrvTypeBox, this, "SrvTypeBox", nullptr, "نوع الخدمة", 0, 3);
    // "غير محدد" (tag 0) first and chosen: both directions.
    SrvTypeBox.SetShowNone(true);
    // The items are rebuilt after the "none" entry is switched on and before tag 0 is selected,
    // because that entry must exist to be chosen.
    SrvTypeBox.RebuildItems();
    SrvTypeBox.SetSelectedTag(0);
    MrfFinish(*this, 4);
}

// BeforeDestruction is called here, while the form and its member controls are still whole. The
// controls are then detached, because as members they go before the base form that is their
// parent.
TrepmedServicesForm::~TrepmedServicesForm() {
    BeforeDestruction();
    vqaPlace::Detach({&SrvEdit, &AccEdit, &AccBenefitEdit, &SrvTypeBox});
}

void TrepmedServicesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    // This form and the doctor's notices gather through TmedReportForm; the other three call
    // TvqrReportForm directly.
    TmedReportForm::DoGatherReportParams(vParams);
    MrfInt(*vParams, "Service", SrvEdit.Data());
    MrfInt(*vParams, "Account", AccEdit.Data());
    MrfInt(*vParams, "AccBenefit", AccBenefitEdit.Data());
    // The tag is sent as it stands, so the untouched box sends 0, meaning both directions.
    MrfInt(*vParams, "SrvType", SrvTypeBox.SelectedTag());
}

// ---- prescriptions ------------------------------------------------------------------------------

TrepPrescriptionsForm::TrepPrescriptionsForm() {
    MrfStart(*this, "repPrescriptionsForm", "الوصفات");
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 0);
    vqaPlace::Labelled(DoctorsEdit, this, "DoctorsEdit", nullptr, "الطبيب", 0, 1);
    // Children here and for the clinics, so the report is narrowed to one doctor or clinic and not
    // to a group.
    DoctorsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ClinicsEdit, this, "ClinicsEdit", nullptr, "العياده", 0, 2);
    ClinicsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 3);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 0, 4);
    MrfFinish(*this, 5);
}

// Same order as the services form: BeforeDestruction first, then the controls leave their parent.
TrepPrescriptionsForm::~TrepPrescriptionsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &DoctorsEdit, &ClinicsEdit, &FromDateEdit, &ToDateEdit});
}

void TrepPrescriptionsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqrReportForm::DoGatherReportParams(vParams);
    MrfInt(*vParams, "Account", AccEdit.Data());
    MrfInt(*vParams, "Doctor", DoctorsEdit.Data());
    MrfInt(*vParams, "Clinic", ClinicsEdit.Data());
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
}

// ---- the doctor's notices -----------------------------------------------------------------------

TrepDoctorPaymentsForm::TrepDoctorPaymentsForm() {
    MrfStart(*this, "repDoctorPaymentsForm", "الاشعارات");
    vqaPlace::Labelled(AccEdit, this, "AccEdit", nullptr, "الحساب", 0, 0);
    vqaPlace::Labelled(RgnEdit, this, "RgnEdit", nullptr, "المنطقة", 0, 1);
    vqaPlace::Labelled(AcgEdit, this, "AcgEdit", nullptr, "مجموعة الحساب", 0, 2);
    vqaPlace::Labelled(AccDealerEdit, this, "AccDealerEdit", nullptr, "موزع الحساب", 0, 3);
    // Four look-ups at rows 0 to 3, hence 4.
    MrfFinish(*this, 4);
}

TrepDoctorPaymentsForm::~TrepDoctorPaymentsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&AccEdit, &RgnEdit, &AcgEdit, &AccDealerEdit});
}

void TrepDoctorPaymentsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TmedReportForm::DoGatherReportParams(vParams);
    MrfInt(*vParams, "Account", AccEdit.Data());
    MrfInt(*vParams, "AccRegion", RgnEdit.Data());
    MrfInt(*vParams, "AccGroup", AcgEdit.Data());
    MrfInt(*vParams, "AccDealer", AccDealerEdit.Data());
}

// ---- patients -----------------------------------------------------------------------------------

TrepPatientsForm::TrepPatientsForm() {
    MrfStart(*this, "repPatientsForm", "المرضى");
    vqaPlace::Labelled(PntEdit, this, "PntEdit", nullptr, "المريض", 0, 0);
    // The opening state hides empty accounts and shows settled, debit and credit ones. Run
    // unchanged, the form sends ShowEmpty false and the three after it true.
    MrfCheck(ShowEmptyChk, this, "ShowEmptyChk", "اظهار الفارغة", 1, false);
    MrfCheck(ShowZeroChk, this, "ShowZeroChk", "اظهار المرصدة", 2, true);
    MrfCheck(ShowDebitChk, this, "ShowDebitChk", "اظهار المدينة", 3, true);
    MrfCheck(ShowCreditChk, this, "ShowCreditChk", "اظهار الدائنة", 4, true);
    MrfCheck(BalanceByTypeChk, this, "BalanceByTypeChk", "الرصيد يتبع نوع الحساب", 5, false);
    MrfFinish(*this, 6);
}

TrepPatientsForm::~TrepPatientsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&PntEdit, &ShowEmptyChk, &ShowZeroChk, &ShowDebitChk, &ShowCreditChk, &BalanceByTypeChk});
}

void TrepPatientsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqrReportForm::DoGatherReportParams(vParams);
    // The patient travels under the name "Account", as in the medical file's form, and not under a
    // name of its own.
    MrfInt(*vParams, "Account", PntEdit.Data());
    MrfBool(*vParams, "ShowEmpty", ShowEmptyChk);
    MrfBool(*vParams, "ShowZero", ShowZeroChk);
    MrfBool(*vParams, "ShowDebit", ShowDebitChk);
    MrfBool(*vParams, "ShowCredit", ShowCreditChk);
    MrfBool(*vParams, "BalanceByType", BalanceByTypeChk);
}

// ---- the medical file ---------------------------------------------------------------------------

TrepPntFilesForm::TrepPntFilesForm() {
    MrfStart(*this, "repPntFilesForm", "المرضى");
    vqaPlace::Labelled(PntEdit, this, "PntEdit", nullptr, "المريض", 0, 0);
    vqaPlace::Labelled(ImagesPerRowEdit, this, "ImagesPerRowEdit", nullptr, "عدد الصور", 0, 1);
    // The minimum goes in before the position; the form then opens at 5 pictures a row.
    ImagesPerRowEdit.SetMin(1);
    ImagesPerRowEdit.SetPosition(5);
    MrfFinish(*this, 2);
}

TrepPntFilesForm::~TrepPntFilesForm() {
    BeforeDestruction();
    vqaPlace::Detach({&PntEdit, &ImagesPerRowEdit});
}

// The count is held to at least 1 again on the way out, so the report's value does not depend on
// the edit's own limit: a position of 0 would be sent as 1.
void TrepPntFilesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqrReportForm::DoGatherReportParams(vParams);
    MrfInt(*vParams, "Account", PntEdit.Data());
    // Never fewer than one picture a row.
    MrfInt(*vParams, "ImagesPerRow", std::max<Integer>(1, ImagesPerRowEdit.Position()));
}
