#pragma once

// The medical screens' bases and data-aware controls (unit medDBCtrls): the
// data, plain and report forms (captions under "Medicals"; the plain form
// keeps the clinics list it read first), the look-ups of clinics, doctors
// (of one clinic's doctor group), patients (all, present or not present),
// medical services, medicines, organs, service classes, treatments (of one
// patient, open or closed), the medical element and descriptor groups, the
// medical kinds and the clinics' and entries' text templates; the medical
// bill kinds' list, the charts box, the data-aware dental chart and the
// patients' descriptor filter (72).
//
// Main thread only; look-ups read through the session's transaction.

#include "modules/medical/dentures/DenturesChart.h"
#include "modules/medical/medClasses.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/agenda/agnDBCtrls.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/objects/prmInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace medDBCtrls {
// The patients' descriptor filter.
inline constexpr Integer PntDscFilterID = 72;
} // namespace medDBCtrls

// ---- the bases of the medical screens ---------------------------------------------------------

class TmedDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TmedDBForm"; }

protected:
    std::string SupportLangSource() override { return "Medicals"; }
};

class TmedForm : public TvqrForm {
public:
    ~TmedForm() override;
    std::string ClassName() const override { return "TmedForm"; }

    // Every clinic, read through the session's transaction on the first
    // call and kept for the form's life (clinics added later are not seen).
    TmedClinics& Clinics();

protected:
    std::string SupportLangSource() override { return "Medicals"; }

private:
    std::unique_ptr<TmedClinics> FClinics;
};

class TmedReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TmedReportForm"; }
};

// ---- look-ups ---------------------------------------------------------------------------------

class TmedClinicsEdit : public TvqaSubAccountsEdit {
public:
    TmedClinicsEdit();
    std::string ClassName() const override { return "TmedClinicsEdit"; }
};

// The doctors (viewDrLookups); with a clinic whose doctor group has members,
// only those.
class TmedDoctorsEdit : public TvqaAccountsEdit {
public:
    TmedDoctorsEdit();
    std::string ClassName() const override { return "TmedDoctorsEdit"; }

    Integer Clinic() const { return FClinic; }
    void SetClinic(Integer Value) { FClinic = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FClinic = 0;
};

enum TPntLeach : int { plcAll, plcLogged, plcLoggedOut };

// The accounts that are patients; of them the present ones (plcLogged) or
// those not present (plcLoggedOut).
class TmedPatientsEdit : public TvqaAccountsEdit {
public:
    std::string ClassName() const override { return "TmedPatientsEdit"; }

    TPntLeach PntLeach() const { return FPntLeach; }
    void SetPntLeach(TPntLeach Value) { FPntLeach = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    TPntLeach FPntLeach = plcAll;
};

// The patients present now.
class TmedPatientsInEdit : public TmedPatientsEdit {
public:
    std::string ClassName() const override { return "TmedPatientsInEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The patients not present.
class TmedPatientsOutEdit : public TmedPatientsEdit {
public:
    std::string ClassName() const override { return "TmedPatientsOutEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TmedServicesEdit : public TMatServicesEdit {
public:
    TmedServicesEdit();
    std::string ClassName() const override { return "TmedServicesEdit"; }
};

class TmedMedicinesEdit : public TMaterialsEdit {
public:
    TmedMedicinesEdit();
    std::string ClassName() const override { return "TmedMedicinesEdit"; }
};

class TmedOrgansEdit : public TvqeElementsEdit {
public:
    TmedOrgansEdit();
    std::string ClassName() const override { return "TmedOrgansEdit"; }
};

class TmdsvClassesEdit : public TvqeLookupEdit {
public:
    TmdsvClassesEdit();
    std::string ClassName() const override { return "TmdsvClassesEdit"; }
};

enum TTrtLeach : int { tlcAll, tlcOpen, tlcClosed };

// The treatment courses; of one patient unless Patient is 0, the open or
// the closed ones.
class TmedTreatmentsEdit : public TvqeLookupEdit {
public:
    TmedTreatmentsEdit();
    std::string ClassName() const override { return "TmedTreatmentsEdit"; }

    Integer Patient() const { return FPatient; }
    void SetPatient(Integer Value) { FPatient = Value; }
    TTrtLeach TrtLeach() const { return FTrtLeach; }
    void SetTrtLeach(TTrtLeach Value) { FTrtLeach = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FPatient = 0;
    TTrtLeach FTrtLeach = tlcAll;
};

// The groups of medical services.
class TmedSrvGroupsEdit : public TvqeElmGroupsEdit {
public:
    TmedSrvGroupsEdit() { EmgTable = "viewMedServices"; }
    std::string ClassName() const override { return "TmedSrvGroupsEdit"; }
};

// The groups of doctors.
class TmedDrGroupsEdit : public TvqeElmGroupsEdit {
public:
    TmedDrGroupsEdit() { EmgTable = "viewDoctors"; }
    std::string ClassName() const override { return "TmedDrGroupsEdit"; }
};

// The descriptor groups of the medical records.
class TmedDscGroupsEdit : public TvqeDscGroupsEdit {
public:
    TmedDscGroupsEdit() { DcgGuid = "Medicals"; }
    std::string ClassName() const override { return "TmedDscGroupsEdit"; }
};

class TmsrvBillsMunimentsEdit : public TvqeMunimentsEdit {
public:
    TmsrvBillsMunimentsEdit() { MunGuids = "msrvBill"; }
    std::string ClassName() const override { return "TmsrvBillsMunimentsEdit"; }
};

class TmsrvPayBillsMunimentsEdit : public TvqeMunimentsEdit {
public:
    TmsrvPayBillsMunimentsEdit() { MunGuids = "MsrvPay"; }
    std::string ClassName() const override { return "TmsrvPayBillsMunimentsEdit"; }
};

class TPrescriptionsMunimentsEdit : public TvqeMunimentsEdit {
public:
    TPrescriptionsMunimentsEdit() { MunGuids = "medPrescription"; }
    std::string ClassName() const override { return "TPrescriptionsMunimentsEdit"; }
};

// The clinics' call texts (template class 151).
class TmedClinicTEXTTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    TmedClinicTEXTTemplatesEdit() { HtplClass = 151; }
    std::string ClassName() const override { return "TmedClinicTEXTTemplatesEdit"; }
};

// The patient entries' SMS texts (template class 155).
class TmedEntryTEXTTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    TmedEntryTEXTTemplatesEdit() { HtplClass = 155; }
    std::string ClassName() const override { return "TmedEntryTEXTTemplatesEdit"; }
};

// ---- lists and boxes --------------------------------------------------------------------------

// The medical service bill kinds.
class TmedServicesMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TmedServicesMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The registered charts by caption, stored by name; first an empty item (no chart).
class TmedChartsBox : public TprmDBNameComboBox {
public:
    std::string ClassName() const override { return "TmedChartsBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The dental chart of a patient's billed dental treatments.
class TmedDBDenture : public TCustomDentures {
public:
    std::string ClassName() const override { return "TmedDBDenture"; }

    // Every treatment removed, then one per row of viewdntBills of the
    // integer parameter "Patient" on a tooth of the chart (tooth ids 1 to
    // 64, classes 0 to 11; other rows are skipped); a position with a
    // treatment of its primary tooth shows as that tooth. Patient 0 shows nothing:
    // no patient's bills are read. One notice when the update ends; a
    // database error propagates after it, the treatments read so far kept.
    void Reload(const std::shared_ptr<IMiscParams>& vParams);
};

// The report filter on the descriptors of accounts and of patients.
class TmedAccDscFilter : public TvqaAccDscFilter {
public:
    std::string ClassName() const override { return "TmedAccDscFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::unique_ptr<TvqeCustomDscFilter> NewItem() const override;
};
