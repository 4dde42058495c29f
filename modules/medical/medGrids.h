#pragma once

// The shared pieces of the medical grids (unit medGrids): the bases of the
// read-only and the editable medical grids, the columns that edit a medical
// element in a cell (doctors, medicines, clinics and services offer their
// leaves only), the descriptor grids that add the medical record kinds, and
// the descriptor values of one patient entry for one descriptor group.
//
// Main thread only; statements run on the session's transaction.

#include "modules/medical/medDBCtrls.h"

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"
#include "modules/services/srvGrids.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscDataGrid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TmedPatientEntryMuniment;
class TprmCurrencyColumn;
class TprmDataColumn;
class TprmDateColumn;
class TprmIntegerColumn;
class TprmPeriodColumn;
class TprmQntColumn;
class TprmStringColumn;
class TvqaAccountCol;

class TmedGrid : public TvqrGrid {
public:
    std::string ClassName() const override { return "TmedGrid"; }
};

class TmedDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TmedDBGrid"; }
};

// A look-up column whose editor offers only leaf elements.
template <typename TEdit> class TmedLeafLookupColumn : public TvqeLookupColumn<TEdit> {
protected:
    void PresetEdit(TEdit& vEdit) override { vEdit.SetLeach(lchChilds); }
};

class TmedDoctorsCol : public TmedLeafLookupColumn<TmedDoctorsEdit> {
public:
    std::string ClassName() const override { return "TmedDoctorsCol"; }
};

class TmedMedicinesCol : public TmedLeafLookupColumn<TmedMedicinesEdit> {
public:
    std::string ClassName() const override { return "TmedMedicinesCol"; }
};

class TmedClinicsCol : public TmedLeafLookupColumn<TmedClinicsEdit> {
public:
    std::string ClassName() const override { return "TmedClinicsCol"; }
};

class TmedServicesCol : public TmedLeafLookupColumn<TmedServicesEdit> {
public:
    std::string ClassName() const override { return "TmedServicesCol"; }
};

class TmedOrgansCol : public TvqeLookupColumn<TmedOrgansEdit> {
public:
    std::string ClassName() const override { return "TmedOrgansCol"; }
};

class TmdsvClassesCol : public TvqeLookupColumn<TmdsvClassesEdit> {
public:
    std::string ClassName() const override { return "TmdsvClassesCol"; }
};

class TmedSrvGroupsCol : public TvqeLookupColumn<TmedSrvGroupsEdit> {
public:
    std::string ClassName() const override { return "TmedSrvGroupsCol"; }
};

// A service's descriptors, also those of the medical records.
class TmedDescriptorsGrid : public TsrvDescriptorsGrid {
public:
    std::string ClassName() const override { return "TmedDescriptorsGrid"; }

protected:
    void DoInitDBInfo() override;
};

class TmedDrDescriptorsGrid : public TaccDescriptorsGrid {
public:
    std::string ClassName() const override { return "TmedDrDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

class TmedPntDescriptorsGrid : public TaccDescriptorsGrid {
public:
    std::string ClassName() const override { return "TmedPntDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

class TmedSQLDescriptorsGrid : public TsrvSQLDescriptorsGrid {
public:
    std::string ClassName() const override { return "TmedSQLDescriptorsGrid"; }

protected:
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
};

// The values a patient entry keeps ("PntEntry") for the descriptors of one
// group (DscGroup): every descriptor of the group in DscIndex order, empty
// where the entry has none, none outside it; no group lists nothing. Reads
// also for a new entry (id 0), and a save deletes the shown rows' values.
class TmedPteDescriptorsGrid : public TvqeDscDataGrid {
public:
    TmedPteDescriptorsGrid();
    std::string ClassName() const override { return "TmedPteDescriptorsGrid"; }

protected:
    bool CanReadData(Int64 /*vID*/) override { return true; }
    bool DoDeleteVisible() const override { return true; }
    std::string DoGetDscdGuid() const override { return "PntEntry"; }
    void DoReadDescriptors(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// The patients in the clinics now (PntInfo) with their visit's entry, queue
// number and account balance, by entry date: of Doctor and Clinic unless 0,
// within the clinic tree of the parameter "Clinic" unless it is 0. Row tag
// the entry (PteID), row number the patient (PteAccount). A click on a
// row's indicator opens the patient's card.
class TmedPatientEntryGrid : public TmedGrid {
public:
    TmedPatientEntryGrid();
    std::string ClassName() const override { return "TmedPatientEntryGrid"; }

    TmedPatientEntryMuniment* Muniment = nullptr;
    Integer Doctor = 0;
    Integer Clinic = 0;

    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    // The patient cell's text of the cursor row; empty without one.
    std::string CurrentPatientName() const;

    TprmIntegerColumn* IDCol = nullptr;
    TprmDataColumn* MunimentCol = nullptr;
    TprmStringColumn* PntCodeCol = nullptr;
    TvqaAccountCol* PatientCol = nullptr;
    TprmDataColumn* DoctorCol = nullptr;
    TprmDataColumn* ClinicCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmStringColumn* QueNumberCol = nullptr;
    TprmCurrencyColumn* BalanceCol = nullptr;
    TprmDateColumn* LoginDateCol = nullptr;
    TprmPeriodColumn* PeriodCol = nullptr;

protected:
    void CreateColumns() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};

// The medical options of every user (UsrMedOptions): the doctor the user
// is, the clinic and the cash account. Writing replaces every row in one
// transaction, keeping only the users with a doctor; it is an
// administrator's (the doctors' reports trust these links), and a user who
// is not one is refused with the table unchanged.
class TmedUserOptionsGrid : public TmedGrid {
public:
    TmedUserOptionsGrid();
    std::string ClassName() const override { return "TmedUserOptionsGrid"; }

    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    // Raises "medicals->msgAdminOnly" for a user who is not an administrator.
    void WriteData(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* UserCol = nullptr;
    TmedDoctorsCol* DoctorCol = nullptr;
    TmedClinicsCol* ClinicCol = nullptr;
    TvqaAccountCol* AccCashCol = nullptr;

protected:
    void CreateColumns() override;
};

// The services a doctor performs with his lowest and highest price
// (DrSrvLimits, master DslDoctor), each with the service's list price shown
// and never stored; rows numbered from 0 on each save. Doctor 0 empties and
// locks the grid; moving to another doctor saves the rows of the one shown
// first. A minimum above its maximum is refused on save.
class TDrSrvLimitsGrid : public TmedDBGrid {
public:
    TDrSrvLimitsGrid();
    std::string ClassName() const override { return "TDrSrvLimitsGrid"; }

    Integer Doctor() const { return FDoctor; }
    void SetDoctor(Integer Value);

    TmedServicesCol* ServiceCol = nullptr;
    TprmCustomColumn* PriceCol = nullptr;
    TprmCustomColumn* MinCol = nullptr;
    TprmCustomColumn* MaxCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // Raises "medicals->msgInvalidLimits" for a row whose minimum is above its maximum.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoInitPostValidators() override;

private:
    Integer FDoctor = 0;
};

// The medicine lines of a prescription (PrscItems, master PctmMaster):
// medicine, usage and note, numbered from 0 on each save. Choosing a
// medicine puts its usage text (MedcUsing) in place of what was typed.
class TmedPrescriptionsGrid : public TmedDBGrid {
public:
    TmedPrescriptionsGrid();
    std::string ClassName() const override { return "TmedPrescriptionsGrid"; }

    TmedMedicinesCol* MedicineCol = nullptr;
    TprmCustomColumn* UsingCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

// A patient's log-ins, newest first: the entry, its doctor, clinic and day;
// row tag the entry, row number the log-out that closed it (0 while open).
class TmedPntLoginsGrid : public TmedGrid {
public:
    TmedPntLoginsGrid();
    std::string ClassName() const override { return "TmedPntLoginsGrid"; }

    Integer Patient = 0;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);

    TprmIntegerColumn* IDCol = nullptr;
    TprmDataColumn* DoctorCol = nullptr;
    TprmDataColumn* ClinicCol = nullptr;
    TprmDateColumn* DateCol = nullptr;

protected:
    void CreateColumns() override;
};

// A patient's treatment courses, newest first; row tag the course. Without
// a patient the grid stays empty.
enum TmedTreatmentLeach : int { mtlAll, mtlOpen, mtlClose };

class TmedTreatmentsGrid : public TmedGrid {
public:
    TmedTreatmentsGrid();
    std::string ClassName() const override { return "TmedTreatmentsGrid"; }

    Integer Patient = 0;
    TmedTreatmentLeach Leach = mtlAll;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);

    TprmIntegerColumn* IDCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TvqaAccountCol* PatientCol = nullptr;
    TprmDataColumn* DoctorCol = nullptr;
    TprmDataColumn* ClinicCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
};

// A patient's prescriptions, one row per medicine line, newest first; row
// tag the prescription. Without a patient the grid stays empty.
class TmedPntPrescriptionsGrid : public TmedGrid {
public:
    TmedPntPrescriptionsGrid();
    std::string ClassName() const override { return "TmedPntPrescriptionsGrid"; }

    Integer Patient = 0;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* DoctorCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmDataColumn* MedicineCol = nullptr;
    TprmStringColumn* UsingCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;

protected:
    void CreateColumns() override;
};

// A patient's examinations, newest first; row tag the examination, row
// number its doctor. Without a patient the grid stays empty.
class TmedPntMedPreviewsGrid : public TmedGrid {
public:
    TmedPntMedPreviewsGrid();
    std::string ClassName() const override { return "TmedPntMedPreviewsGrid"; }

    Integer Patient = 0;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* DoctorCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmStringColumn* NameCol = nullptr;
    TprmStringColumn* TextCol = nullptr;

protected:
    void CreateColumns() override;
};

// The values written in a patient's files: each file a red line of its date,
// then its descriptors' names and values. Without a patient it stays empty.
class TmedPntFileDescriptorsGrid : public TmedGrid {
public:
    TmedPntFileDescriptorsGrid();
    std::string ClassName() const override { return "TmedPntFileDescriptorsGrid"; }

    Integer Patient = 0;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* NameCol = nullptr;
    TprmDataColumn* ValueCol = nullptr;

protected:
    void CreateColumns() override;
};

class TmedSrvBillsGrid : public TmedGrid {
public:
    std::string ClassName() const override { return "TmedSrvBillsGrid"; }
};

// A patient's medical bills with what is left to pay of each; row tag the
// bill, row number its document kind. Clinic and state narrow the list when
// set; a clinic alone lists its bills of every patient. Without a patient
// or a clinic it stays empty.
class TmedPntSrvBillsGrid : public TmedSrvBillsGrid {
public:
    TmedPntSrvBillsGrid();
    std::string ClassName() const override { return "TmedPntSrvBillsGrid"; }

    Integer Patient = 0;
    Integer Clinic = 0;
    Integer SrvState = 0;
    bool OrderDSC = false;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    // The journal of the bill on vRow; 0 without one.
    Int64 RowJournal(Integer vRow) const;

    TprmIntegerColumn* IDCol = nullptr;
    TprmDataColumn* MunimentCol = nullptr;
    TvqaAccountCol* PatientCol = nullptr;
    TprmDataColumn* ServiceCol = nullptr;
    TprmDataColumn* DoctorCol = nullptr;
    TprmDataColumn* ClinicCol = nullptr;
    TprmDateColumn* DateCol = nullptr;
    TprmQntColumn* QntCol = nullptr;
    TprmCurrencyColumn* PriceCol = nullptr;
    TprmCurrencyColumn* TotalCol = nullptr;
    TprmCurrencyColumn* RemainCol = nullptr;
    TprmStringColumn* DocCol = nullptr;
    TprmStringColumn* NoteCol = nullptr;
    TprmStringColumn* OrgNameCol = nullptr;
    TprmStringColumn* TrtNameCol = nullptr;
    TprmStringColumn* StateCol = nullptr;

protected:
    void CreateColumns() override;

private:
    std::vector<Int64> FJournals;
};

// The documents attached to a patient's account and to his documents; row
// tag the attachment. A double click or a click on a row's indicator opens
// the attachment read-only; entering the grid shows the patient's images
// in an open image viewer. Without a patient it stays empty.
class TmedAttachmentsGrid : public TmedGrid {
public:
    TmedAttachmentsGrid();
    std::string ClassName() const override { return "TmedAttachmentsGrid"; }

    Integer Patient = 0;
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    void DblClick() override;
    // Opens an attachment read-only; the documents' attachment opener unless
    // a test sets another.
    std::function<bool(Int64 vID, bool vReadOnly)> OpenAttachment;

    TprmDataColumn* AttNameCol = nullptr;
    TprmDataColumn* AttSizeCol = nullptr;
    TprmDataColumn* AttExtCol = nullptr;

protected:
    void CreateColumns() override;
    void DoEnter() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;

private:
    void Open(Int64 vID);
};

// The teeth map (MedicalMaps rows "Tooth"): the 52 real teeth (the 32
// permanent, then the 20 primary ones) each with the organ it bills.
// Writing replaces the map in one transaction, keeping only the teeth that
// have an organ.
class TdntTeethMapsGrid : public TmedGrid {
public:
    TdntTeethMapsGrid();
    std::string ClassName() const override { return "TdntTeethMapsGrid"; }

    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    void WriteData(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* CodeCol = nullptr;
    TprmDataColumn* ToothCol = nullptr;
    TmedOrgansCol* OrganCol = nullptr;

protected:
    void CreateColumns() override;
};

// The treatment classes map (MedicalMaps rows "dntClass"): the twelve kinds
// of dental treatment, each with the medical service class it is; a stored
// row of no kind (an ordinal past 11) is ignored. Writing replaces the map
// in one transaction.
class TdntClassesMapsGrid : public TmedGrid {
public:
    TdntClassesMapsGrid();
    std::string ClassName() const override { return "TdntClassesMapsGrid"; }

    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    void WriteData(const std::shared_ptr<IMiscParams>& vParams);

    TprmDataColumn* dntClassCol = nullptr;
    TmdsvClassesCol* mdsvClassCol = nullptr;

protected:
    void CreateColumns() override;
};
