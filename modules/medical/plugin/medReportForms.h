#pragma once

// The parameter forms of the medical reports (unit medReportForms), shown
// before a report of that name runs: the services movement (also the
// doctor's services), the prescriptions, the doctor's notices, the patients
// and the medical file. Each hands the report its filters by name after the
// report form's own, in the order it shows them. The look-ups are bound to
// no column. Main thread only.

#include "modules/medical/medDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/services/srvDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class IMiscParams;

namespace medReportForms {

// Registers each form under its reports' names, once per process.
void Register();

} // namespace medReportForms

// "حركة الخدمات": "Service", "Account", "AccBenefit", "SrvType" (the
// direction's tag; 0, "غير محدد", reports both directions).
class TrepmedServicesForm : public TmedReportForm {
public:
    TrepmedServicesForm();
    ~TrepmedServicesForm() override;
    std::string ClassName() const override { return "TrepmedServicesForm"; }

    TmedServicesEdit SrvEdit;
    TvqaAccountsEdit AccEdit;
    TvqaAccountsEdit AccBenefitEdit;
    TSrvTypeBox SrvTypeBox;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "الوصفات": "Account", "Doctor", "Clinic", "FromDate", "ToDate".
class TrepPrescriptionsForm : public TvqrReportForm {
public:
    TrepPrescriptionsForm();
    ~TrepPrescriptionsForm() override;
    std::string ClassName() const override { return "TrepPrescriptionsForm"; }

    TvqaAccountsEdit AccEdit;
    TmedDoctorsEdit DoctorsEdit;
    TmedClinicsEdit ClinicsEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "الاشعارات": "Account", "AccRegion", "AccGroup", "AccDealer".
class TrepDoctorPaymentsForm : public TmedReportForm {
public:
    TrepDoctorPaymentsForm();
    ~TrepDoctorPaymentsForm() override;
    std::string ClassName() const override { return "TrepDoctorPaymentsForm"; }

    TvqaAccountsEdit AccEdit;
    TvqaRegionsEdit RgnEdit;
    TvqaAccGroupsEdit AcgEdit;
    TvqaAccDealersEdit AccDealerEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// "المرضى": "Account", then "ShowEmpty", "ShowZero", "ShowDebit",
// "ShowCredit" and "BalanceByType" (settled, debit and credit shown at first).
class TrepPatientsForm : public TvqrReportForm {
public:
    TrepPatientsForm();
    ~TrepPatientsForm() override;
    std::string ClassName() const override { return "TrepPatientsForm"; }

    TmedPatientsEdit PntEdit;
    TprmCheckBox ShowEmptyChk;
    TprmCheckBox ShowZeroChk;
    TprmCheckBox ShowDebitChk;
    TprmCheckBox ShowCreditChk;
    TprmCheckBox BalanceByTypeChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The medical file: "Account" and "ImagesPerRow" (at least 1; 5 at first).
class TrepPntFilesForm : public TvqrReportForm {
public:
    TrepPntFilesForm();
    ~TrepPntFilesForm() override;
    std::string ClassName() const override { return "TrepPntFilesForm"; }

    TmedPatientsEdit PntEdit;
    TprmSpinEdit ImagesPerRowEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
