#pragma once

// The doctor's desk (unit medDrDesk), both screens bound to the doctor and
// the clinic of the logged-in user's medical options: TDrPatientsForm ("المرضى",
// seed "DrPatients") lists the patients waiting for the doctor in a clinic,
// calls the clinic's queue and opens a patient's file on a double click;
// its side links switch to the user's own clinic or another one where the
// doctor has patients, and its timer only repaints the waiting times.
// TClncServicesForm (seed "ClncServices") lists the service bills of the
// user's clinic, all of them or of one state. Main thread only; statements
// run on the session's transaction.

#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "core/screens/vqeDialogControls.h"

#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TDrPatientsForm : public TmedForm {
    std::unique_ptr<TvqeDblClickable<TmedPatientEntryGrid>> FGrid;

public:
    TDrPatientsForm();
    ~TDrPatientsForm() override;
    std::string ClassName() const override { return "TDrPatientsForm"; }

    TLabel _ClinicLbl;
    TvqeDblClickable<TmedPatientEntryGrid>& PatientEntryGrid;
    TpmrStatusBar StatusBar;
    TTimer Timer;

    Integer Clinic() const { return FClinic; }
    const TClinicsRec& ClinicRec() const { return FClinicRec; }
    // Nothing for the clinic shown; else it, its label, links and rows.
    void SetClinic(Integer vClinic);
    // The queue's numbers, then the clinic's patients of the doctor.
    void Reload();
    // The last number issued and the last called, when the clinic has a queue.
    void UpdateQueueInfo();
    // "المريض التالي": the queue moves on and calls; the panels follow, not the rows.
    void NextPatient();
    // "اعاده نداء": the current number called again.
    void CallAgain();
    // The file of the current row's visit; the rows read again after it.
    void OpenCurrentFile();

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

protected:
    void DoParamsUpdated() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

private:
    Integer FClinic = -1;
    TClinicsRec FClinicRec;
};

class TClncServicesForm : public TmedForm {
    std::unique_ptr<TvqeDblClickable<TmedPntSrvBillsGrid>> FGrid;

public:
    TClncServicesForm();
    ~TClncServicesForm() override;
    std::string ClassName() const override { return "TClncServicesForm"; }

    TvqeDblClickable<TmedPntSrvBillsGrid>& SrvBillsGrid;
    TpmrStatusBar StatusBar;

    Integer SrvState() const { return FSrvState; }
    // Nothing when unchanged; else the caption "<treatments> [<state>]" and the rows.
    void SetSrvState(Integer vState);
    void Reload();

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

protected:
    // The bill states, the links, every state's bills.
    void DoParamsUpdated() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

private:
    void EditCurrentBill();

    Integer FSrvState = -1;
    TKeyArray FMedStates;
};
