#pragma once

// The doctor's dialogs of a visit, opened from the patient's file: a
// treatment course opened, edited and closed (with the patient's balance),
// a prescription of medicine lines, and an examination report written or
// read. Each entry point makes its dialog, fills it, runs it modally and, on
// OK, writes through the medical agent in one level of the session's
// transaction (an examination's edit in the agent's own statement): a
// failure rolls it back and reaches the caller, which then does not reload.
// Checks keep the dialog open with their messages.
//
// Main thread only; statements run on the session's transaction.

#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

namespace medTreatmentDialogs {

inline constexpr const char* MsgInvalidName = "medicals->msgInvalidName";

// A new course of vPatient with vDoctor at vClinic on entry vEntry, dated
// the server's day; its id, 0 when cancelled.
Int64 DoOpenTreatment(Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic);
// Course vTreatment's name, date, document and note edited; the agent's
// answer, 0 when there is no such course or the dialog was cancelled.
Int64 DoEditTreatment(Int64 vTreatment);
// Course vTreatment closed by entry vCloseEntry on the date and with the
// note the dialog shows (the server's day proposed); 0 likewise.
Int64 DoCloseTreatment(Int64 vTreatment, Int64 vCloseEntry);
// A prescription of kind vKind for the visit, dated the server's day, with
// the lines of its grid, printed after the commit when the kind prints
// automatically (a printing error reaches the caller, the prescription
// stays); its id, 0 when vKind is no prescription kind or on a cancel.
Int64 DoPntPrescription(Integer vKind, Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic);
// A new examination report of the visit, dated the server's day; its id, 0
// for entry 0 or a cancel.
Int64 DoNewMedPreview(Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic);
// Examination vPreview shown; with vReadOnly its title and text cannot be
// changed and nothing is written. The agent's answer, 0 when not found,
// cancelled or read-only.
Int64 DoEditMedPreview(Int64 vPreview, bool vReadOnly);

} // namespace medTreatmentDialogs

// The shared frame: the read-only patient, doctor and clinic, the date, OK
// and Cancel.
class TmedVisitDialog : public TmedForm {
public:
    ~TmedVisitDialog() override;
    std::string ClassName() const override { return "TmedVisitDialog"; }

    TmedPatientsEdit PatientsEdit;
    TmedDoctorsEdit DoctorsEdit;
    TmedClinicsEdit ClinicsEdit;
    TprmDateEdit DateEdit;
    TButton OKBtn;
    TButton CancelBtn;

    // The visit's patient, doctor and clinic.
    void SetVisit(Integer vPatient, Integer vDoctor, Integer vClinic);

protected:
    // vRows rows of two columns, then vBody pixels (a grid, a text) above
    // the buttons.
    TmedVisitDialog(const char* vName, const char* vCaption, Integer vRows, Integer vBody);
    // The patient, doctor and clinic in the order of vOrder ("pdc", "pcd";
    // "n" the name vName not empty), then the date.
    void CheckVisit(const char* vOrder, const TprmEdit* vName = nullptr);
    // The controls placed after the form's own, ordered for reading.
    void Finish();
    Integer BodyTop() const { return FBodyTop; }
    Integer BodyHeight() const { return FBodyHeight; }

private:
    Integer FBodyTop;
    Integer FBodyHeight;
};

// "تسجيل جوله علاجيه": a course's name, date, document and note, with the
// patient's debit, credit and balance over all branches.
class TmedOpenTreatmentForm : public TmedVisitDialog {
public:
    TmedOpenTreatmentForm();
    ~TmedOpenTreatmentForm() override;
    std::string ClassName() const override { return "TmedOpenTreatmentForm"; }

    TprmEdit NameEdit;
    TprmEdit DocEdit;
    TprmEdit NoteEdit;
    TprmNumberEdit DebitEdit;
    TprmNumberEdit CreditEdit;
    TprmNumberEdit BalanceEdit;

protected:
    TmedOpenTreatmentForm(const char* vName, const char* vCaption);
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    void PatientChanged();
};

// "اغلاق جوله علاجيه": the name and document only shown; the date is the
// closing date and the note the closing note.
class TmedCloseTreatmentForm : public TmedOpenTreatmentForm {
public:
    TmedCloseTreatmentForm();
    std::string ClassName() const override { return "TmedCloseTreatmentForm"; }
};

// "وصفه طبيه": the medicines of a prescription, a line each.
class TPntPrescriptionsForm : public TmedVisitDialog {
    std::unique_ptr<TmedPrescriptionsGrid> FPrescriptionsGrid;

public:
    TPntPrescriptionsForm();
    ~TPntPrescriptionsForm() override;
    std::string ClassName() const override { return "TPntPrescriptionsForm"; }

    TmedPrescriptionsGrid& PrescriptionsGrid;

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
};

// "تقرير المعاينه": an examination's title and text.
class TPntMedPreviewsForm : public TmedVisitDialog {
public:
    TPntMedPreviewsForm();
    ~TPntMedPreviewsForm() override;
    std::string ClassName() const override { return "TPntMedPreviewsForm"; }

    TprmEdit NameEdit;
    TLabel TextLbl;
    TprmMemo TextEdit;

    // The title and the text only shown.
    void SetTextReadOnly(bool vReadOnly);

protected:
    void DoInitCloseValidators(Integer vCloseMode) override;
};
