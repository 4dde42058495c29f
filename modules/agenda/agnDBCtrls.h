#pragma once

// The agenda's data-aware controls: the look-up edits of its tables (e-mail
// accounts, contacts' addresses and phones, message templates, task and
// appointment states and types, work and subscription kinds, queue
// terminals and items, CRM mark groups, marks, items and user sets), the
// contact, account and dealer edits, the user edits that offer only the
// users the logged-in user may act for, the check list of the agenda's
// document kinds, the icon box of CRM marks, the contacts' descriptor filter,
// the windowed placeholders of an HTML view, and the appointment view
// (TagnAgendaGrid).
//
// Each edit fixes its table and fields when made and narrows the choice in
// DoGatherSQL, recomputed at every look-up: a change of HtplClass, SublKind,
// CRMMarksLeach, CrmUsers or of the logged-in user counts at the next one.
// Numbers the program holds go into the statement text as decimal numbers
// (or through FilterData, which leaves out a 0); what a user types reaches SQL
// only as the look-up base's bound parameters. Main thread only; every query
// runs on the ERP session's transaction.

#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnCtrls.h"

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeFilters.h"
#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/grids/prmAgenda.h"

#include "platform/toolkit/tkControls.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TSQLGather;
class TvqeForm;

namespace agnDBCtrls {

// Where the appointment view opens the appointment card: vID the
// appointment; answers the saved id, 0 when cancelled. The appointment
// forms' unit installs it; empty, nothing opens and an edit answers false.
using TEditAppointmentProc = std::function<Int64(Int64 vID)>;
TEditAppointmentProc& EditAppointmentEntry();

// The seed the contacts edit adds new contacts with, and the rights it needs.
inline constexpr const char* AddNewContactGuid = "AddNewContact";
inline constexpr const char* ContactsCardSeed = "ContactsCard";
inline constexpr const char* ContactsCardInsert = "ContactsCard.Insert";

// The CRM marks' icon box: the first item's caption (translated).
inline constexpr const char* NotSpecifiedCaption = "غير محدد";

// The contacts' descriptor filter kind.
inline constexpr Integer CntDscFilterID = 3100;

} // namespace agnDBCtrls

// ---------------------------------------------------------------- look-up edits of one table

class TagnEmailAccountsEdit : public TvqrLookupEdit {
public:
    TagnEmailAccountsEdit();
    std::string ClassName() const override { return "TagnEmailAccountsEdit"; }
};

// A contact's e-mail address: "viewCtsEmails", the address as the code.
class TagnCtsEmailsEdit : public TvqrLookupEdit {
public:
    TagnCtsEmailsEdit();
    std::string ClassName() const override { return "TagnCtsEmailsEdit"; }
    // The code part of the text when it has one, else the whole text: the
    // address of a picked row, or what was typed.
    std::string EmailPart() const;
};

// A contact's phone number: "viewCtsPhones", the number as the code.
class TagnCtsPhonesEdit : public TvqrLookupEdit {
public:
    TagnCtsPhonesEdit();
    std::string ClassName() const override { return "TagnCtsPhonesEdit"; }
    // As EmailPart, for the number.
    std::string NumberPart() const;
};

// Message templates of HtplClass (0: of every class). Other modules derive
// their template edits from it; its narrowing is their inherited step.
class TagnHTMLTemplatesEdit : public TvqrLookupEdit {
public:
    TagnHTMLTemplatesEdit();
    std::string ClassName() const override { return "TagnHTMLTemplatesEdit"; }
    Integer HtplClass = 0;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The appointments' text templates: class 15 besides HtplClass (another
// HtplClass than 0 or 15 leaves nothing).
class TapptTEXTTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    std::string ClassName() const override { return "TapptTEXTTemplatesEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The CRM items' text templates: class 17.
class TcrmTEXTTemplatesEdit : public TagnHTMLTemplatesEdit {
public:
    std::string ClassName() const override { return "TcrmTEXTTemplatesEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TagnTskStatesEdit : public TvqrLookupEdit {
public:
    TagnTskStatesEdit();
    std::string ClassName() const override { return "TagnTskStatesEdit"; }
};

class TagnTasksEdit : public TvqrLookupEdit {
public:
    TagnTasksEdit();
    std::string ClassName() const override { return "TagnTasksEdit"; }
};

class TagnApptTypesEdit : public TvqrLookupEdit {
public:
    TagnApptTypesEdit();
    std::string ClassName() const override { return "TagnApptTypesEdit"; }
};

class TagnApptStatesEdit : public TvqrLookupEdit {
public:
    TagnApptStatesEdit();
    std::string ClassName() const override { return "TagnApptStatesEdit"; }
};

class TagnAppointmentsEdit : public TvqrLookupEdit {
public:
    TagnAppointmentsEdit();
    std::string ClassName() const override { return "TagnAppointmentsEdit"; }
};

class TagnWokKindsEdit : public TvqrLookupEdit {
public:
    TagnWokKindsEdit();
    std::string ClassName() const override { return "TagnWokKindsEdit"; }
};

class TagnSublKindsEdit : public TvqrLookupEdit {
public:
    TagnSublKindsEdit();
    std::string ClassName() const override { return "TagnSublKindsEdit"; }
};

class TqueTerminalsEdit : public TvqeLookupEdit {
public:
    TqueTerminalsEdit();
    std::string ClassName() const override { return "TqueTerminalsEdit"; }
};

class TqueItemsEdit : public TvqeLookupEdit {
public:
    TqueItemsEdit();
    std::string ClassName() const override { return "TqueItemsEdit"; }
};

// CRM mark groups: Leach lchParents the state groups, lchChilds the mark
// groups, anything else both.
class TagnCRMKGroupsEdit : public TvqeLookupEdit {
public:
    TagnCRMKGroupsEdit();
    std::string ClassName() const override { return "TagnCRMKGroupsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Which CRM marks an edit offers. The ordinals are stored in form files.
enum TCRMMarksLeach : int { cmlAll, cmlMarks, cmlStates };

class TagnCRMMarksEdit : public TvqeLookupEdit {
public:
    TagnCRMMarksEdit();
    std::string ClassName() const override { return "TagnCRMMarksEdit"; }
    TCRMMarksLeach CRMMarksLeach() const { return FCRMMarksLeach; }
    void SetCRMMarksLeach(TCRMMarksLeach Value) { FCRMMarksLeach = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    TCRMMarksLeach FCRMMarksLeach = cmlAll;
};

class TagnCRMDataEdit : public TvqeLookupEdit {
public:
    TagnCRMDataEdit();
    std::string ClassName() const override { return "TagnCRMDataEdit"; }
};

class TagnCRMUsersEdit : public TvqeLookupEdit {
public:
    TagnCRMUsersEdit();
    std::string ClassName() const override { return "TagnCRMUsersEdit"; }
};

// ---------------------------------------------------------------- element edits

// Contacts ("viewIsContacts") of the user's departments. Adding a new one runs
// "AddNewContact" for a leaf look-up (lchChilds) of a user holding both
// "ContactsCard" and "ContactsCard.Insert"; otherwise there is no add-new.
class TagnContactsEdit : public TvqeElementsEdit {
public:
    TagnContactsEdit();
    std::string ClassName() const override { return "TagnContactsEdit"; }
    // Public for the screens that ask whether the edit offers an add-new.
    std::string AddNewSeed() { return DoGetAddNewGuid(); }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override;
};

// Contacts with an active subscription of SublKind.
class TagnSupportContactsEdit : public TagnContactsEdit {
public:
    std::string ClassName() const override { return "TagnSupportContactsEdit"; }
    Integer SublKind = 0;

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Accounts of the user's departments.
class TagnAccountsEdit : public TvqeElementsEdit {
public:
    TagnAccountsEdit();
    std::string ClassName() const override { return "TagnAccountsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

class TagnSubAccountsEdit : public TvqeElementsEdit {
public:
    TagnSubAccountsEdit();
    std::string ClassName() const override { return "TagnSubAccountsEdit"; }
};

class TagnDealersEdit : public TvqeElementsEdit {
public:
    TagnDealersEdit();
    std::string ClassName() const override { return "TagnDealersEdit"; }
};

// ---------------------------------------------------------------- user edits

// The users a task may be given to: every user for an administrator, else
// only the users TskUsers links the logged-in user to (none without links).
class TagnTskUsersEdit : public TvqeUsersEdit {
public:
    std::string ClassName() const override { return "TagnTskUsersEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The same through ApptUsers.
class TagnApptUsersEdit : public TvqeUsersEdit {
public:
    std::string ClassName() const override { return "TagnApptUsersEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The logged-in user and the users of the groups the CRM user set CrmUsers
// gives him ("viewCrmuData"); with no row of the view only himself.
class TagnCrmuLinksEdit : public TvqeUsersEdit {
public:
    std::string ClassName() const override { return "TagnCrmuLinksEdit"; }
    Integer CrmUsers() const { return FCrmUsers; }
    // Stores the set. For 0 the edit, when it holds no user, gets the
    // logged-in user (name and id) and is disabled; another value changes
    // nothing else (a disabled edit stays disabled).
    void SetCrmUsers(Integer Value);

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FCrmUsers = 0;
};

// ---------------------------------------------------------------- other controls

// The document kinds marked for the agenda ("MnoIsAgn").
class TagnBillsMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TagnBillsMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The icon of a CRM mark, stored by name in "CrmkIcon": "غير محدد" (name "",
// no image) first, then every icon of the application's icon-name index in
// the index's order, captioned by its translated name.
class TagnCRMMarkIconsBox : public TvqeDBNameComboBox {
public:
    TagnCRMMarkIconsBox();
    std::string ClassName() const override { return "TagnCRMMarkIconsBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The descriptor filter of the contacts (filter 3100, "Contacts"); the
// library registers it once.
class TagnCntDscFilter : public TvqeCustomDscFilter {
public:
    std::string ClassName() const override { return "TagnCntDscFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
    void DoEnumDscGuids(std::vector<std::string>& Guids) const override;
    std::unique_ptr<TvqeCustomDscFilter> NewItem() const override;
};

// Windowed placeholders where a form may host an HTML view: they hold no
// content and take part only in enabling, colouring and the data form's
// binding (reading and writing nothing).
class TagnChromiumWindow : public TWinControl {
public:
    std::string ClassName() const override { return "TagnChromiumWindow"; }
    // Enabled, then the colour.
    void UpdateState(bool vEnable, TColor vColor);
};

class TagnDBChromiumWindow : public TagnChromiumWindow {
public:
    std::string ClassName() const override { return "TagnDBChromiumWindow"; }
};

class TDBChromium : public TWinControl, public ISQLCommand {
public:
    std::string ClassName() const override { return "TDBChromium"; }
    const std::string& FieldText() const { return FFieldText; }
    void SetFieldText(const std::string& Value) { FFieldText = Value; }
    void UpdateState(bool vEnable, TColor vColor);

    std::string GetDBField() override { return FFieldText; }
    void ReadData(Int64, TkvcSQLCommand*, TkvcField*) override {}
    void WriteData(Int64, TkvcSQLCommand*, TkvcParam*, TkvcSQLTransaction*) override {}
    void ClearData() override {}
    void UpdateReadOnly(bool) override {}
    void LoadSecurity(TPrivileges*) override {}
    // The nearest enclosing data form, looked up once and kept; nullptr for none.
    TprmDBForm* GetParentDBForm();

private:
    std::string FFieldText;
    TprmDBForm* FParentDBForm = nullptr;
};

// ---------------------------------------------------------------- the appointment view

class TagnAgendaGrid;
class TagnAgendaItems;

// One appointment of the view. Appointment keys are 64-bit: ApptID holds the
// key, the framework's ID its low 32 bits (it only restores the selection).
class TagnAgendaItem : public TAgendaItem {
public:
    // The agenda columns' text ids this item answers.
    static constexpr Integer TextUser = 10, TextType = 11, TextContact = 12, TextDealer = 13, TextSubAccount = 14,
                             TextState = 15;
    // The colour of every item.
    static constexpr TColor ItemColor = TColor(0x8080F0);

    using TAgendaItem::TAgendaItem;
    std::string ClassName() const override { return "TagnAgendaItem"; }

    Int64 ApptID = 0;
    Integer Dealer = 0;
    Integer Contact = 0;
    Integer SubAccount = 0;
    Integer User = 0;
    std::string DealerName;
    std::string ContactName;
    std::string SubAccountName;
    std::string UserName;
    Integer State = 0;
    std::string StateName;
    Integer ApptType = 0;
    std::string TypeName;
    bool IsFinal = false;
    Integer SesUser = 0;
    std::string SusrName;

    TagnAgendaItems* AgnItems() const;
    // The grid's parent form when it is a core form (TvqeForm), else nullptr.
    TvqeForm* ParentForm() const;
    // Fills the item from the command's row of "viewAppointments".
    void Load(const TkvcSQLCommand& vCmd);
    // Re-reads the appointment; false when its row is gone.
    bool Update() { return DoUpdate(); }

protected:
    // The appointment card (agnDBCtrls::EditAppointmentEntry) on ApptID.
    bool DoEdit() override;
    bool DoUpdate() override;
    void DoGetTexts(Integer vID, std::string& Text) const override;
    // Done when its state is final.
    void DoGetIsDone(bool& Done) const override;
    // On a core form: only when the grid is not read-only and the form grants "Update".
    void DoGetCanEdit(bool& CanEdit) const override;
};

class TagnAgendaItems : public TAgendaGridItems {
public:
    explicit TagnAgendaItems(TagnAgendaGrid* vGrid);
    std::string ClassName() const override { return "TagnAgendaItems"; }
    TagnAgendaGrid* Grid() const;

    // The statement the reload runs for the shown range and the grid's filters.
    void GatherItemsSQL(TSQLGather& vGather, std::vector<std::pair<std::string, std::string>>& vParams) const;

protected:
    void DoReloadItems() override;
};

// The appointments of the shown date range, filtered by the properties (0 or
// empty: no filter); HideIsFinal leaves out appointments in a final state
// (those without a state stay).
class TagnAgendaGrid : public TAgendaGrid {
public:
    std::string ClassName() const override { return "TagnAgendaGrid"; }

    Integer User = 0;
    Integer Dealer = 0;
    Integer SubAccount = 0;
    Integer Contact = 0;
    Integer ApptType = 0;
    Integer ApptState = 0;
    std::string ApptName; // matched with like, bound
    bool HideIsFinal = false;

    // The State of the selected item; 0 without one.
    Integer SelectedState() const;
    TagnAgendaItems* AgnItems() const;

protected:
    // Reads in the application's direction from the start (the language's).
    void Created() override;
    // The caption "<msgAppointments> [start - end]", then Reload.
    void DoDateRangeChanged() override;
    void DoCreateColumns() override;
    std::unique_ptr<TAgendaItems> DoCreateItems() override;
};

// The check list of the CRM marks of a mark group, stored as the group's
// array column "CmkgItems": the state marks or the plain marks (IsState),
// following the group's "CmkgIsState" when a group is read. The user may
// reorder the marks.
class TagnCmkgItemsGrid : public TvqeArrayDBGrid {
public:
    std::string ClassName() const override { return "TagnCmkgItemsGrid"; }
    void Created() override;
    bool IsState() const { return FIsState; }
    // The other kind of marks listed; ticks of marks still listed stay.
    void SetIsState(bool Value);

protected:
    void DoInitDBInfo() override;
    void DoInitGridData() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    bool FIsState = false;
    std::vector<TManagedParams> FMarks;
};
