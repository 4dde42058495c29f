#pragma once

// The patient's file (unit medPntFile): TPntFileForm, the doctor's screen of
// one visit, opened modally on a log-in entry (DoPntFile): the visit's
// patient, doctor, clinic, date and the patient's birthday and age, the
// patient's bills, and below them his open courses, attachments, file
// values, prescriptions, appointments and examinations; the clinic's
// services as its menu bar (choosing one bills it on the visit) and the side
// links that run the visit's clinical steps, each offered by its right.
// Transfer and log-out close it with OK. TviewPntFileForm, the medical file
// browser, shows the same lists, the log-ins too, for any patient chosen,
// read only; with none chosen every list is empty. The header is read once;
// the lists again after every step that wrote. Main thread only; statements
// run on the session's transaction.

#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "modules/agenda/agnDBCtrls.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkToolbars.h"

#include <memory>
#include <string>

class TmedCustomChart;
class TmedPatientEntryMuniment;

// The lists of a patient's file, shared by both screens.
class TmedPntFileLists {
public:
    TmedPntFileLists();
    ~TmedPntFileLists();

    std::unique_ptr<TvqeDblClickable<TmedPntSrvBillsGrid>> FSrvBills;
    std::unique_ptr<TvqeDblClickable<TmedTreatmentsGrid>> FTreatments;
    std::unique_ptr<TmedAttachmentsGrid> FAttachments;
    std::unique_ptr<TmedPntFileDescriptorsGrid> FDescriptors;
    std::unique_ptr<TmedPntPrescriptionsGrid> FPrescriptions;
    std::unique_ptr<TagnAgendaGrid> FAgenda;
    std::unique_ptr<TmedPntLoginsGrid> FLogins;
    std::unique_ptr<TvqeDblClickable<TmedPntMedPreviewsGrid>> FMedPreviews;
};

class TPntFileForm : public TmedForm, private TmedPntFileLists {
public:
    TPntFileForm();
    ~TPntFileForm() override;
    std::string ClassName() const override { return "TPntFileForm"; }

    TTBXToolbar Toolbar;
    TprmPanel HeaderPanel;
    TmedPatientsEdit PatientsEdit;
    TmedDoctorsEdit DoctorsEdit;
    TmedClinicsEdit ClinicsEdit;
    TprmDateEdit DateEdit;
    TprmDateEdit BirthdayEdit;
    TvqeDblClickable<TmedPntSrvBillsGrid>& SrvBillsGrid;
    TprmPageControl InfoPageControl;
    TvqeDblClickable<TmedTreatmentsGrid>& TreatmentsGrid;
    TmedAttachmentsGrid& AttachmentsGrid;
    TmedPntFileDescriptorsGrid& PntFileDescriptorsGrid;
    TmedPntPrescriptionsGrid& PntPrescriptionsGrid;
    TagnAgendaGrid& PntAgendaGrid;
    TvqeDblClickable<TmedPntMedPreviewsGrid>& PntMedPreviewsGrid;
    TpmrStatusBar StatusBar;

    Int64 Entry() const { return FID; }
    const TPntEntryRec& PTEInfo() const { return FPTEInfo; }
    TmedPatientEntryMuniment* MunItem() const { return FMunItem; }
    TprmPageItem* Page(const std::string& vName) { return InfoPageControl.Items().Find(vName); }

    // The lists read again (the header stays as it was read).
    void Reload();
    // The clinic's services (all of them without a group) as the menu bar:
    // groups as submenus, every item "_Item" + id; an item whose group is
    // not on the bar stands at its top.
    void BuildMenu();
    // A new bill of vService on the visit in the bill card; reloads when saved.
    bool BillService(Integer vService);
    // The current bill's journal locked after "تعديل التثبيت", printed when its kind prints after locking.
    void LockCurrentBill();
    // The current bill printed, unless its kind asks for a lock it has not.
    void PrintCurrentBill();
    // The clinic's chart run for the visit; reloads when it wrote.
    void RunChart(TmedCustomChart& vChart);
    // The current row's bill, kind and journal; 0 without a row.
    Int64 CurrentBill() const;
    Integer CurrentBillKind() const;
    Int64 CurrentBillJournal() const;
    Int64 CurrentTreatment() const;

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

protected:
    void DoParamsChanged() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;

private:
    void EditCurrentBill();
    void EditCurrentPreview();
    void CloseCurrentTreatment();
    // The bill kind of the current row when it is a medical bill kind; nullptr otherwise.
    class TmedSrvBillsMuniment* CurrentBillMuniment() const;
    // OK after a transfer or a log-out.
    void CloseWithOK();

    Int64 FID = 0;
    TPntEntryRec FPTEInfo;
    TClinicsRec FClncInfo;
    TmedPatientEntryMuniment* FMunItem = nullptr;
    TDateTime FServerDate = 0;
};

// The medical file browser: any patient's file, read only.
class TviewPntFileForm : public TmedForm, private TmedPntFileLists {
public:
    TviewPntFileForm();
    ~TviewPntFileForm() override;
    std::string ClassName() const override { return "TviewPntFileForm"; }

    TprmPanel HeaderPanel;
    TmedPatientsEdit PatientsEdit;
    TvqeDblClickable<TmedPntSrvBillsGrid>& SrvBillsGrid;
    TprmPageControl InfoPageControl;
    TvqeDblClickable<TmedTreatmentsGrid>& TreatmentsGrid;
    TmedAttachmentsGrid& AttachmentsGrid;
    TmedPntFileDescriptorsGrid& PntFileDescriptorsGrid;
    TmedPntPrescriptionsGrid& PntPrescriptionsGrid;
    TagnAgendaGrid& PntAgendaGrid;
    TmedPntLoginsGrid& PntLoginsGrid;
    TvqeDblClickable<TmedPntMedPreviewsGrid>& PntMedPreviewsGrid;
    TpmrStatusBar StatusBar;

    // The patient shown: the chosen one, -100 with none (every list empty).
    Integer Patient() const { return FPatient; }
    TprmPageItem* Page(const std::string& vName) { return InfoPageControl.Items().Find(vName); }
    void Reload();

protected:
    void DoParamsChanged() override;
    void DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;
    void DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) override;

private:
    Integer FPatient = -100;
    TDateTime FServerDate = 0;
};

namespace medPntFile {
// The birthday as the browser's status bar writes it: "yyyy–mm–dd" with en dashes.
std::string BirthdayText(TDateTime vBirthday);
// The patient file of the entry, modally, with vParams and "ID" the entry;
// false at once for 0, else whether it closed with OK (a transfer or a log-out).
bool DoPntFile(Int64 vEntry, const std::shared_ptr<IMiscParams>& vParams);
} // namespace medPntFile
