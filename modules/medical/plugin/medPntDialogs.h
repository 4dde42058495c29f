#pragma once

// The reception's dialogs: a patient's log-in to a clinic and a doctor (the
// clinic's check-up billed and paid with it), the transfer to another clinic
// or doctor, the log-out, a new patient (with the file-opening fee), the
// descriptors of an entry, and the settling of a patient's open service
// bills before the log-out.
//
// Each entry point makes its dialog, fills it, runs it modally and, on OK,
// writes the entry with its descriptor values (and the bill and payment
// that go with it) in one level of the session's transaction: a failure
// rolls all of it back and reaches the caller. What comes after a log-in's
// commit (the message, the prints, the queue ticket) never undoes it and
// only goes to the log; a log-out's message error reaches the caller with
// the log-out kept; a transfer whose ticket fails is undone.
//
// Main thread only; statements run on the session's transaction.

#include "modules/medical/medClassesBills.h"
#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/services/srvGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

class TmedPatientEntryMuniment;
class TSrvPayMuniment;

// What a new patient's dialog wrote: the patient, the file-opening bill and
// its payment, and the receipt kind chosen (all 0 when cancelled).
struct TmedNewPatientResult {
    Integer ID = 0;
    Int64 Bill = 0;
    Int64 Payment = 0;
    Integer Link = 0;
};

namespace medPntDialogs {

inline constexpr const char* MsgInvalidPatient = "medicals->msgInvalidPatient";
inline constexpr const char* MsgInvalidClinic = "medicals->msgInvalidClinic";
inline constexpr const char* MsgInvalidDoctor = "medicals->msgInvalidDoctor";
inline constexpr const char* MsgInvalidDate = "medicals->msgInvalidDate";
inline constexpr const char* MsgSrvCheckup = "medicals->msgSrvCheckup";
inline constexpr const char* MsgNewPatient = "medicals->msgNewPatient";
// The user option that keeps the book of the last new patient.
inline constexpr const char* LastParentOption = "LastMedAccParent";

// A log-in of vPatient to reception kind vKind, proposing vClinic and
// vDoctor (a patient present elsewhere keeps that clinic and doctor); the
// new entry, 0 when cancelled.
Int64 DoPntLogin(Integer vKind, Integer vPatient, Integer vClinic, Integer vDoctor, Integer vDscGroup);
// A log-out of the patient of entry vEntry; the new entry, 0 when cancelled
// or the entry does not exist.
Int64 DoPntLogout(Int64 vEntry, Integer vKind, Integer vDscGroup);
// A transfer of the patient of entry vEntry; the new entry, 0 when cancelled
// or the entry does not exist.
Int64 DoPntTransfer(Int64 vEntry, Integer vKind, Integer vDscGroup);
// A new patient named vName for reception kind vKind; all 0 when cancelled
// or when vKind is no reception kind.
TmedNewPatientResult DoNewPatient(Integer vKind, const std::string& vName);
// The descriptors of entry vEntry of group vDscGroup; true when saved,
// false for an entry or a group of 0 or a cancel.
bool DoEditPteDescriptors(Int64 vEntry, Integer vDscGroup);
// The settling of vPatient's open service bills with service-payment kind
// vKind: false for a kind or a patient of 0; true without a screen when the
// patient's balance is 0; else whether the screen closed with OK.
bool DoPntServicesPay(Integer vKind, Integer vPatient);

} // namespace medPntDialogs

// The shared controls of the log-in, log-out and transfer dialogs.
class TPntEntryDialog : public TmedForm {
    std::unique_ptr<TmedPteDescriptorsGrid> FPteDescriptorsGrid;

public:
    ~TPntEntryDialog() override;
    std::string ClassName() const override { return "TPntEntryDialog"; }

    TmedPatientsEdit PatientsEdit;
    TmedDoctorsEdit DoctorsEdit;
    TmedClinicsEdit ClinicsEdit;
    TprmDateEdit DateEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TmedPteDescriptorsGrid& PteDescriptorsGrid;
    TButton OKBtn;
    TButton CancelBtn;

    TmedPatientEntryMuniment* MunItem() const { return FMunItem; }
    void SetMunItem(TmedPatientEntryMuniment* vKind) { FMunItem = vKind; }
    // The descriptor group and the values of a new entry (id 0).
    void ReadDescriptors(Integer vDscGroup);

protected:
    // vRows header rows of two columns above the grid.
    TPntEntryDialog(const char* vName, const char* vCaption, Integer vRows);
    // The patient, clinic and doctor, then the grid's checks (vCheckDoctor:
    // the doctor too; vCheckGrid: the grid's own checks).
    void CheckEntry(bool vCheckDoctor, bool vCheckGrid);
    // The controls placed after the form's own, ordered for reading.
    void Finish();

    TmedPatientEntryMuniment* FMunItem = nullptr;
    Integer FRows;
};

class TPntLoginForm : public TPntEntryDialog {
public:
    TPntLoginForm();
    ~TPntLoginForm() override;
    std::string ClassName() const override { return "TPntLoginForm"; }

    TprmNumberEdit DebitEdit;
    TprmNumberEdit CreditEdit;
    TprmNumberEdit BalanceEdit;
    TmedTreatmentsEdit TreatmentsEdit;
    TmedServicesEdit SrvCheckupEdit;
    TprmNumberEdit ValueEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;

    // The writer whose service the check-up is; the entry point's.
    void SetmsrvData(TmsrvData* vData) { FmsrvData = vData; }
    void PatientChanged();
    void ClinicChanged();

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    TmsrvData* FmsrvData = nullptr;
};

class TPntLogoutForm : public TPntEntryDialog {
public:
    TPntLogoutForm();
    std::string ClassName() const override { return "TPntLogoutForm"; }

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
};

class TPntTransferForm : public TPntEntryDialog {
public:
    TPntTransferForm();
    ~TPntTransferForm() override;
    std::string ClassName() const override { return "TPntTransferForm"; }

    TmedClinicsEdit ToClinicsEdit;
    TmedDoctorsEdit ToDoctorsEdit;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
};

class TNewPatientsCardForm : public TmedForm {
    std::unique_ptr<TmedPntDescriptorsGrid> FPntDescriptorsGrid;

public:
    TNewPatientsCardForm();
    ~TNewPatientsCardForm() override;
    std::string ClassName() const override { return "TNewPatientsCardForm"; }

    TprmEdit NameEdit;
    TmedPatientsEdit ParentEdit;
    TprmDateEdit BirthdayEdit;
    TmedPntDescriptorsGrid& PntDescriptorsGrid;
    TmedServicesEdit NewPatientServiceEdit;
    TprmNumberEdit ValueEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;
    TpmrStatusBar StatusBar;
    TButton OKBtn;
    TButton CancelBtn;

    void SetmsrvData(TmsrvData* vData) { FmsrvData = vData; }
    Integer BillKind() const { return FBillKind; }
    void SetBillKind(Integer vKind) { FBillKind = vKind; }
    void ParentChanged();
    void BirthdayChanged();
    // The value due (0 without a file-opening service).
    Currency Value() const { return FValue; }

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
    // OK closes only when the cash dialog accepted the value (or nothing is due).
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;

private:
    TmsrvData* FmsrvData = nullptr;
    Integer FBillKind = 0;
    Currency FValue;
};

class TEditPteDescriptorsForm : public TmedForm {
    std::unique_ptr<TmedPteDescriptorsGrid> FPteDescriptorsGrid;

public:
    TEditPteDescriptorsForm();
    ~TEditPteDescriptorsForm() override;
    std::string ClassName() const override { return "TEditPteDescriptorsForm"; }

    TmedPteDescriptorsGrid& PteDescriptorsGrid;
    TButton OKBtn;
    TButton CancelBtn;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
};

// The settling of one patient's open service bills (parameters "Muniment",
// the service-payment kind, and "Account", the patient). OK writes the
// payments as one group of the kind.
class TmedPntServicesPayForm : public TmedForm {
    std::unique_ptr<TsrvPayBillsGrid> FPayBillsGrid;

public:
    TmedPntServicesPayForm();
    ~TmedPntServicesPayForm() override;
    std::string ClassName() const override { return "TmedPntServicesPayForm"; }

    TprmDateEdit DateEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;
    TvqaPayMunimentsEdit PayMunimentEdit;
    TsrvPayBillsGrid& srvPayBillsGrid;
    TButton OKBtn;
    TButton CloseBtn;
    TButton RefreshBtn;
    TButton PaymentBtn;

    Integer Muniment() const { return FMuniment; }
    Integer Account() const { return FAccount; }
    void Reload();
    // The simple cash dialog over the bills' remainder; what it took is
    // spread over the rows.
    void PaymentClick();

protected:
    void DoParamsChanged() override;
    void DoInitCloseValidators(Integer vCloseMode) override;
    void DoAcceptClose(Integer vCloseMode, bool& vCanClose) override;

private:
    Integer FMuniment = 0;
    Integer FAccount = 0;
    TSrvPayMuniment* FMunItem = nullptr;
};
