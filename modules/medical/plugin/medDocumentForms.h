#pragma once

// The document forms of prescriptions and examination reports (unit
// medDocumentForms): a prescription of the kind "medPrescription" with its
// medicine lines, browsed, made and edited under its journal, and an
// examination report (no kind, no journal) with its title and text. A new
// document takes the server's date (and a prescription the doctor and the
// clinic its kind presets); both check patient, doctor, clinic and date in
// that order; their report links work only while browsing. Main thread
// only; statements run on the session's transaction.

#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medDBForms.h"
#include "modules/medical/medGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/designers/pmrStatusBar.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

// A multi-line edit bound to a text column: read with the record, written
// with it (an empty text as none), a change making the form edit.
class TmedDBMemo : public TprmMemo, public ISQLCommand {
public:
    TmedDBMemo();
    std::string ClassName() const override { return "TmedDBMemo"; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }

    std::string GetDBField() override { return FFieldText; }
    void LoadSecurity(TPrivileges*) override {}
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;
    void UpdateReadOnly(bool Value) override { SetReadOnly(Value); }

private:
    std::string FFieldText;
    bool FReading = false;
};

// The shared frame of both forms: patient, doctor, clinic, date, the status
// bar and the report links.
class TmedVisitDocumentForm : public TmedMunimentForm {
public:
    ~TmedVisitDocumentForm() override;
    std::string ClassName() const override { return "TmedVisitDocumentForm"; }

    TmedPatientsEdit PatientsEdit;
    TmedDoctorsEdit DoctorsEdit;
    TmedClinicsEdit ClinicsEdit;
    TvqeDBDateEdit DateEdit;
    TpmrStatusBar StatusBar;

protected:
    // The controls bound to vPrefix + Account, Doctor, Clinic and Date.
    TmedVisitDocumentForm(const char* vName, const char* vCaption, const char* vPrefix);
    // The date from the server for a new document.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // Patient, doctor, clinic, date.
    void InitPostValidators() override;
    // The inherited links, then "تقرير" with design, preview and print while browsing.
    void DoBuildLinks(TprmDBState State) override;
    // The status bar under vBottom, the form vWidth wide, read for the language.
    void Finish(Integer vBottom);
};

class TmedPrescriptionsForm : public TmedVisitDocumentForm {
    std::unique_ptr<TmedPrescriptionsGrid> FPrescriptionsGrid;

public:
    TmedPrescriptionsForm();
    ~TmedPrescriptionsForm() override;
    std::string ClassName() const override { return "TmedPrescriptionsForm"; }

    TvqeDBEdit NoteEdit;
    TmedPrescriptionsGrid& PrescriptionsGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    // Then the kind's doctor and clinic, where it sets them, for a new one.
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // While browsing, "Number" makes that medicine line the current one.
    void DoParamsUpdated() override;
    void InitPostValidators() override;
};

// The examination report. Its one-line control binds to the title.
class TmedPreviewsForm : public TmedVisitDocumentForm {
public:
    TmedPreviewsForm();
    ~TmedPreviewsForm() override;
    std::string ClassName() const override { return "TmedPreviewsForm"; }

    TvqeDBEdit NameEdit;
    TLabel TextLbl;
    TmedDBMemo TextEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};
