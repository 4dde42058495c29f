#pragma once

// The medical cards of the plug-in: the clinics' cards, the doctors' card
// and the patients' card (each an account element with its medical row,
// written through its view), with their links: an existing leaf account
// (not yet a doctor or a patient) made one, and the medical row taken off
// again. The clinics' cards: the clinics (leaf rows of
// viewClinics: a sub-account element with its clinic row) with their group,
// order, colour, service and doctor groups, check-up service, chart, call
// template and department, and the clinic groups (the books of the same
// view: name, code, order and colour), whose new rows are books. Both write
// through the view. Main thread only; statements run on the session's
// transaction.

#include "modules/medical/medDBCtrls.h"
#include "modules/medical/medGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/services/srvDBCtrls.h"
#include "modules/services/srvGrids.h"
#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/grids/stcGridsMatUnits.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TmedAgent;

namespace medCards {

// What a link's browse offers: the leaf elements that have no row in
// vTable's vKey yet (names of the card's own table, never text from outside).
void FilterUnlinked(TSQLGather& vGather, const char* vTable, const char* vKey);
// The element picked in the browse of a look-up vEdit makes, confirmed with
// the message vConfirm, given its medical row by vInsert: vCard moves to it.
// False when nothing was picked, it was refused, or nothing was written (a
// database error is shown and leaves the card where it was).
bool LinkElement(TmedDBForm& vCard, const TprmLookupEditClass& vEdit, const char* vConfirm,
                 const std::function<bool(TmedAgent&, Integer)>& vInsert);
// The loaded record's medical row taken off by vRemove, confirmed with
// vConfirm: vCard moves on as after a delete. False as LinkElement.
bool CancelElement(TmedDBForm& vCard, const char* vConfirm, const std::function<bool(TmedAgent&, Integer)>& vRemove);

} // namespace medCards

// The leaf elements of the look-up TEdit that have no row in vTable's vKey
// yet: what a card's link offers.
template <class TEdit> class TmedUnlinkedEdit : public TEdit {
public:
    TmedUnlinkedEdit(const char* vTable, const char* vKey) : FTable(vTable), FKey(vKey) {}

protected:
    void DoGatherSQL(TSQLGather& vGather) override {
        TEdit::DoGatherSQL(vGather);
        medCards::FilterUnlinked(vGather, FTable, FKey);
    }

private:
    const char* FTable;
    const char* FKey;
};

class TmedClinicsCardBase : public TmedDBForm {
public:
    ~TmedClinicsCardBase() override;
    std::string ClassName() const override { return "TmedClinicsCardBase"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBNumberEdit IndexEdit;
    TprmDBColorComboBox ColorBox;

protected:
    TmedClinicsCardBase(const char* vName, const char* vCaption, bool vBooks);
    void InitDBInfo(TprmDBInfo& Info) override;
    // The navigation keeps to the card's kind: groups or clinics.
    void DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) override;

    bool FBooks;
};

class TClinicsCardForm : public TmedClinicsCardBase {
public:
    TClinicsCardForm();
    ~TClinicsCardForm() override;
    std::string ClassName() const override { return "TClinicsCardForm"; }

    TmedClinicsEdit ParentEdit;
    TmedSrvGroupsEdit SrvGroupEdit;
    TmedDrGroupsEdit DrGroupEdit;
    TmedServicesEdit CheckupEdit;
    TmedChartsBox ChartBox;
    TmedClinicTEXTTemplatesEdit TemplateEdit;
    TvqeDepartmentsEdit DepartmentEdit;

    // A chosen sub-account (a leaf, no clinic yet), confirmed, made a clinic;
    // the card moves to it.
    bool LinkSubAccountClick();
    // The clinic row of the loaded record taken off, confirmed; the card
    // moves on as after a delete.
    bool CancelClick();

protected:
    void DoBuildLinks(TprmDBState State) override;
};

class TBookClinicsCardForm : public TmedClinicsCardBase {
public:
    TBookClinicsCardForm();
    ~TBookClinicsCardForm() override;
    std::string ClassName() const override { return "TBookClinicsCardForm"; }

    // Not shown: a group is a book, also a new one.
    TvqeDBCheckBox IsBookChk;

protected:
    void DoClearData(TprmDBAction vAction, bool vKeepControls) override;
};

// The accounts (leaves) that have no row in vTable's vKey yet: what a link
// of an account to a doctor or a patient offers.
class TmedUnlinkedAccountsEdit : public TvqaAccountsEdit {
public:
    TmedUnlinkedAccountsEdit(const char* vTable, const char* vKey) : FTable(vTable), FKey(vKey) {}
    std::string ClassName() const override { return "TmedUnlinkedAccountsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    const char* FTable;
    const char* FKey;
};

// A card of account elements with a medical row (viewDoctors, viewPatients):
// the link of an existing account and the cancel of the medical row.
class TmedAccountCardBase : public TmedDBForm {
public:
    ~TmedAccountCardBase() override;
    std::string ClassName() const override { return "TmedAccountCardBase"; }

    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;

    // A chosen account, confirmed, made a doctor (a patient); the card moves
    // to it. False when nothing was chosen, refused or written.
    bool LinkAccountClick();
    // The medical row of the loaded record removed, confirmed; the card moves
    // on as after a delete. False when nothing was removed.
    bool CancelClick();

protected:
    TmedAccountCardBase(const char* vName, const char* vCaption);
    void DoLoadID(Int64 vID) override;

    // The table of the medical rows and its key; the link's confirmation and
    // the cancel's (empty: no cancel link).
    virtual const char* MedTable() const = 0;
    virtual const char* MedKey() const = 0;
    virtual const char* InsertMsg() const = 0;
    virtual const char* CancelMsg() const = 0;
    virtual bool InsertRow(TmedAgent& vAgent, Integer vAccount) = 0;
    virtual bool RemoveRow(TmedAgent& vAgent, Integer vAccount) = 0;
    // The book the record's parent look-up offers.
    virtual TvqaAccountsEdit& BookEdit() = 0;
};

class TDoctorsCardForm : public TmedAccountCardBase {
    std::unique_ptr<TmedDrDescriptorsGrid> FDescriptorsGrid;

public:
    TDoctorsCardForm();
    ~TDoctorsCardForm() override;
    std::string ClassName() const override { return "TDoctorsCardForm"; }

    TvqaAccountsEdit AccParentEdit;
    TvqaBranchesEdit BranchEdit;
    TmedDscGroupsEdit PteGroupEdit;
    TmedDrDescriptorsGrid& DescriptorsGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
    const char* MedTable() const override { return "Doctors"; }
    const char* MedKey() const override { return "DrID"; }
    const char* InsertMsg() const override { return "tours->msgInsertDoctor"; }
    const char* CancelMsg() const override { return "tours->msgCancelDoctor"; }
    bool InsertRow(TmedAgent& vAgent, Integer vAccount) override { return vAgent.InsertDoctor(vAccount); }
    bool RemoveRow(TmedAgent& vAgent, Integer vAccount) override { return vAgent.RemoveDoctor(vAccount); }
    TvqaAccountsEdit& BookEdit() override { return AccParentEdit; }
};

class TPatientsCardForm : public TmedAccountCardBase {
    std::unique_ptr<TmedPntDescriptorsGrid> FDescriptorsGrid;

public:
    TPatientsCardForm();
    ~TPatientsCardForm() override;
    std::string ClassName() const override { return "TPatientsCardForm"; }

    TmedPatientsEdit ParentEdit;
    TvqeDBDateEdit BirthdayEdit;
    TMatClassesEdit ClassEdit;
    TvqeDBNumberEdit DiscountRateEdit;
    TvqeDBCheckBox IsBookChk;
    TmedPntDescriptorsGrid& DescriptorsGrid;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    // The tools, the fingerprints' link, then the attachments' for the
    // users given "Attachments" and "ImportAttachments".
    void DoBuildLinks(TprmDBState State) override;
    // After the inherited ones: "Attachments", "ImportAttachments" and the import wizards'.
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    const char* MedTable() const override { return "Patients"; }
    const char* MedKey() const override { return "PntID"; }
    const char* InsertMsg() const override { return "medicals->msgInsertPatient"; }
    const char* CancelMsg() const override { return "medicals->msgCancelPatient"; }
    bool InsertRow(TmedAgent& vAgent, Integer vAccount) override { return vAgent.InsertPatient(vAccount); }
    bool RemoveRow(TmedAgent& vAgent, Integer vAccount) override { return vAgent.RemovePatient(vAccount); }
    TvqaAccountsEdit& BookEdit() override { return ParentEdit; }
};

// The users' medical options (a tool screen): every user with the doctor he
// is, his clinic and his cash account, read when the screen opens and
// written back when it closes (an administrator's change; another user's
// close shows the refusal and leaves the table as it was).
class TmedUserOptionsForm : public TmedForm {
    std::unique_ptr<TmedUserOptionsGrid> FGrid;

public:
    TmedUserOptionsForm();
    ~TmedUserOptionsForm() override;
    std::string ClassName() const override { return "TmedUserOptionsForm"; }

    TmedUserOptionsGrid& UserOptionsGrid;
    bool ValidateClose(Integer vCloseMode) override;

protected:
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};

// The doctors' service price limits (a tool screen): a doctor chosen, his
// services with their lowest and highest price. Moving to another doctor
// saves the rows of the one shown; closing saves them too.
class TDrSrvLimitsForm : public TmedForm {
    std::unique_ptr<TDrSrvLimitsGrid> FGrid;

public:
    TDrSrvLimitsForm();
    ~TDrSrvLimitsForm() override;
    std::string ClassName() const override { return "TDrSrvLimitsForm"; }

    TmedDoctorsEdit DoctorsEdit;
    TDrSrvLimitsGrid& DrSrvLimitsGrid;
    bool ValidateClose(Integer vCloseMode) override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};

// ---- the cards of the medical tables (unit source medCardsTables.cpp) ----------------------------

// A card of one table's names: the treatment kinds (MdsvClasses) and the
// service bill states (MedStates).
class TmedNamesCardBase : public TmedDBForm {
public:
    ~TmedNamesCardBase() override;
    std::string ClassName() const override { return "TmedNamesCardBase"; }

    TvqeDBEdit NameEdit;

protected:
    TmedNamesCardBase(const char* vName, const char* vCaption, const char* vTable, const char* vKey,
                      const char* vNameField);
    void InitDBInfo(TprmDBInfo& Info) override;

private:
    const char* FTable;
    const char* FKey;
};

class TMdsvClassesCardForm : public TmedNamesCardBase {
public:
    TMdsvClassesCardForm();
    std::string ClassName() const override { return "TMdsvClassesCardForm"; }

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
};

class TMedStatesCardForm : public TmedNamesCardBase {
public:
    TMedStatesCardForm();
    std::string ClassName() const override { return "TMedStatesCardForm"; }
};

// The organs: elements of their own table, in books of organs.
class TOrgansCardForm : public TmedDBForm {
public:
    TOrgansCardForm();
    ~TOrgansCardForm() override;
    std::string ClassName() const override { return "TOrgansCardForm"; }

    TmedOrgansEdit ElmParentEdit;
    TvqeDBEdit ElmNameEdit;
    TvqeDBEdit ElmCodeEdit;
    TvqeDBCheckBox IsBookChk;

protected:
    // A new record keeps the book it is started under.
    void DoAcceptClearData(TControl* vControl, ISQLCommand* vIntf, TprmDBAction vAction, bool& vAccept) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
};

// The patients' entries as the reception's dialogs wrote them (a tool
// screen): read and changed, never made here. The descriptors shown are
// those of the entry's action: its kind's log-out, log-in or transfer group.
class TPntLoginCardForm : public TmedDBForm {
    std::unique_ptr<TmedPteDescriptorsGrid> FDescriptorsGrid;

public:
    TPntLoginCardForm();
    ~TPntLoginCardForm() override;
    std::string ClassName() const override { return "TPntLoginCardForm"; }

    // The descriptor group the entry of action vAction of kind vKind shows.
    static Integer DscGroupOf(Integer vKind, Integer vAction);

    TvqeMunimentsEdit MunimentEdit;
    TmedPatientsEdit PatientEdit;
    TmedDoctorsEdit DoctorEdit;
    TmedClinicsEdit ClinicEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TLabel ActionLabel;
    TmedPteDescriptorsGrid& DescriptorsGrid;
    Int64 EntryJournal() const { return FJournal; }

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoBuildLinks(TprmDBState State) override;

private:
    Int64 FJournal = 0;
};

// The treatment courses (a tool screen): a course with its dates and notes
// and, read only, the patient, doctor and clinic of the entry that opened
// it; never made here.
class TTreatmentsCardForm : public TmedDBForm {
public:
    TTreatmentsCardForm();
    ~TTreatmentsCardForm() override;
    std::string ClassName() const override { return "TTreatmentsCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TvqeDBDateEdit CloseDateEdit;
    TvqeDBEdit CloseNoteEdit;
    TmedPatientsEdit PatientEdit;
    TmedDoctorsEdit DoctorEdit;
    TmedClinicsEdit ClinicEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
};

// The treatments (medical services): service elements with their medical
// row, written through viewMedServices, with the service's expense split and
// descriptors. A copy keeps both grids for the new record and clears its code.
class TMedServicesCardForm : public TmedDBForm {
    std::unique_ptr<TsrvAccExpenseGrid> FExpenseGrid;
    std::unique_ptr<TmedDescriptorsGrid> FDescriptorsGrid;

public:
    TMedServicesCardForm();
    ~TMedServicesCardForm() override;
    std::string ClassName() const override { return "TMedServicesCardForm"; }

    TmedServicesEdit ParentEdit;
    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqaAccountsEdit SrvAccEdit;
    TSrvTypeBox DirectionBox;
    TvqeDBNumberEdit PriceEdit;
    // The stock's category and tax class of the service ("MatServices").
    TCategoriesEdit CategoryEdit;
    TvqeDepartmentsEdit DepartmentEdit;
    TprmDBColorComboBox ColorBox;
    TmdsvClassesEdit MdsvClassEdit;
    TMatClassesEdit ClassEdit;
    TvqeDBCheckBox HideExpensesChk;
    TsrvAccExpenseGrid& srvExpenseGrid;
    TmedDescriptorsGrid& DescriptorsGrid;

protected:
    // A new record keeps the book it is started under.
    void DoAcceptClearData(TControl* vControl, ISQLCommand* vIntf, TprmDBAction vAction, bool& vAccept) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    // The user's departments only, as the stock screens keep them.
    void DoGatherIDSQL(TSQLGather& vGather, TprmIDWay vWay) override;
    // Then "ElmLoad" with "ID" and "Guid" "MedServices" to the event bus.
    void DoLoadID(Int64 vID) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoBuildLinks(TprmDBState State) override;
};

// The medicines: material elements with their medicine row, written through
// viewMedicines, with their units. A new medicine under a book takes the
// book's department, category and class where its own are 0.
class TMedicinesCardForm : public TmedDBForm {
    std::unique_ptr<TMatUnityGrid> FUnitsGrid;

public:
    TMedicinesCardForm();
    ~TMedicinesCardForm() override;
    std::string ClassName() const override { return "TMedicinesCardForm"; }

    TmedMedicinesEdit ParentEdit;
    TvqeDBEdit NameEdit;
    TvqeDBEdit CodeEdit;
    TvqeDBCheckBox IsBookChk;
    TvqeDBEdit UsingEdit;
    TCategoriesEdit CategoryEdit;
    TMatClassesEdit ClassEdit;
    TvqeDepartmentsEdit DepartmentEdit;
    // The medicine's units, written with it (MatUnits).
    TMatUnityGrid& UnitsGrid;

    // A chosen material (a leaf, no medicine yet), confirmed, made a
    // medicine; the card moves to it.
    bool LinkMaterialClick();
    // The medicine row of the loaded record taken off, confirmed; the card
    // moves on as after a delete.
    bool CancelClick();

protected:
    // A new record keeps the book it is started under.
    void DoAcceptClearData(TControl* vControl, ISQLCommand* vIntf, TprmDBAction vAction, bool& vAccept) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoLoadID(Int64 vID) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    // Then the units grid's checks.
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;
};
