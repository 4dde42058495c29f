#pragma once

// The agenda's form bases. TagnForm is the base of the module's plain
// dialogs (cards, choosers, the SMS sender settings, the template manager):
// a documents form whose messages come from the "Agenda" language section;
// TagnDBForm and TagnReportForm are the same for data cards and report
// forms.
//
// TagnCRMForm adds the CRM side panel: under "msgNew" one link per CRM mark
// group the user may use, each opening a menu of marks that create a new CRM
// item under the form's context; the state marks of the context's state
// group; and, when asked, the state records written for the current item.
// What the user may use is decided by privileges of the form's seed:
// "Insert" (create items and states), "Supervisor" (every mark) and one per
// mark. A mark's privilege is named "CrmMark:" + its name, apart from the
// form's own privileges, so that a mark named "Supervisor" or "Insert"
// grants no more than that mark. Main thread only.

#include "modules/documents/vqrDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/params/pmpClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TPopupMenu;
class TagnAgent;
class TToolLink;

class TagnForm : public TvqrForm {
public:
    std::string ClassName() const override { return "TagnForm"; }

protected:
    std::string SupportLangSource() override { return "Agenda"; }
};

class TagnDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TagnDBForm"; }

protected:
    std::string SupportLangSource() override { return "Agenda"; }
};

class TagnReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TagnReportForm"; }
};

// The CRM context a TagnCRMForm reports for its side panel.
struct TCurrentCRMInfo {
    Int64 ID = 0;       // the current CRM item (CrmdID); 0 for none
    Int64 Parent = 0;   // new items are created under it; 0 for none
    Integer States = 0; // the mark group (CmkgID) offered as state marks; 0 for none
    TDateTime Date{0};  // the start proposed for a new item
};

namespace agnDBForms {

// What a form's queued calls hold a weak reference to, to see that the form
// still lives: a type of the agenda's own, so that the shared pointer's
// control block is this library's alone and no other library's copy of a
// standard one (the web engine exports some) is bound in its place.
struct TFormAlive {};

inline constexpr std::string_view NewLabel = "msgNew";
inline constexpr std::string_view StatesLabel = "msgStates";
// What makes the translation show a text from the database unchanged.
inline constexpr std::string_view Untranslated = "{$t-}";
inline constexpr std::string_view InsertPrivilege = "Insert";
inline constexpr std::string_view SupervisorPrivilege = "Supervisor";
inline constexpr std::string_view MarkPrivilegePrefix = "CrmMark:";

// The privilege that lets a user use the CRM mark of that name.
std::string MarkPrivilege(const std::string& vMarkName);

// What the agenda's dialogs share of their layout and saving.
//
// A labelled edit in vParent: its label vLabel on the reading side, vLabelWidth wide.
void PlaceEdit(TprmCustomEdit& vEdit, TWinControl* vParent, const char* vName, std::string_view vLabel, Integer vLeft,
               Integer vTop, Integer vWidth, Integer vLabelWidth = 90);
// A control in vParent at the rectangle (left, top, right, bottom).
void PlaceControl(TControl& vControl, TWinControl* vParent, const char* vName, const TRect& vRect);
// Each control leaves its parent (a form's destructor, before its members go).
void Detach(std::initializer_list<TControl*> vControls);
// vProc inside one level of the logged-in session's transaction: what it
// writes is committed together, or rolled back together when it raises.
// Raises when no session is open.
void InTransaction(const std::function<void()>& vProc);
// The agenda agent of the open session; raises when none is open.
TagnAgent& Agent();
// "yyyy-mm-dd hh:nn:ss" of the value.
std::string DateTimeText(TDateTime vValue);
// "yyyy–mm–dd", and " hh:nn:ss" when vWithTime, with en dashes (U+2013)
// between year, month and day.
std::string EnDashDateText(TDateTime vValue, bool vWithTime);
// The day of vDate at the time of day of vTime.
TDateTime DayAndTime(TDateTime vDate, TDateTime vTime);

// The parameterless procedure a CRM card calls to refresh the form that
// opened it; may be empty.
using TReloadProc = std::function<void()>;

} // namespace agnDBForms

class TagnCRMForm : public TagnForm {
public:
    TagnCRMForm();
    ~TagnCRMForm() override;
    std::string ClassName() const override { return "TagnCRMForm"; }

    // The rows of "viewCmkgData" (CmkgID, CmkgName, CmkgIsState, CmkgData),
    // read once, on first use, on the form's transaction.
    const std::vector<TManagedParams>& CrmkGroups();
    // The context, the record zero-filled before the descendant fills it.
    TCurrentCRMInfo DoGetCurrentCRMInfo();
    // Whether the user may use a mark of that name: "Supervisor" or the
    // mark's own privilege (an administrator holds every one).
    bool MayUseMark(const std::string& vMarkName);
    // An administrator: always. Otherwise whether the group's CmkgData is a
    // JSON array holding a mark the user may use; false for other text.
    bool GroupHasItems(const TManagedParams& vGroup);
    // The CRM links of the side panel; a descendant's DoBuildLinks calls it.
    void BuildCRMLinks(bool vWithStates);
    // DoReload, then the side panel anew.
    void Reload();
    // Calls Reload of this form while it lives; nothing after.
    agnDBForms::TReloadProc MakeReloadProc();

    // The side panel's clicks: a mark of a group's menu creates an item
    // (DoCreateCRM), a state mark writes a state of the current item
    // (DoWriteCRMState), a state record is shown (DoShowCRMState).
    void NewCrmClick(Int64 vMark);
    void NewCRMStateClick(Int64 vMark);
    void ShowStateClick(Int64 vState);

    // The inherited privileges, "Attachments", "ImportAttachments", the
    // import wizards' and one per CRM mark.
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    // The group menus of the last build, in group order (owned by the form).
    const std::vector<std::unique_ptr<TPopupMenu>>& GroupMenus() const { return FMenus; }

protected:
    virtual void DoGetCurrentCRMInfo(TCurrentCRMInfo& /*vInfo*/) {}
    virtual void DoReload() {}
    virtual void DoNewCrm(Int64 /*vID*/) {}

private:
    // The group's menu of the marks the user may use, each clicking vClick.
    TPopupMenu* GroupMenu(const TManagedParams& vGroup, const std::function<void(Int64)>& vClick);
    // A label of the group's name and a link per mark the user may use.
    void RegisterGroup(const TManagedParams& vGroup, const std::function<void(Int64)>& vClick);

    std::vector<TManagedParams> FcrmkGroups;
    bool FGroupsRead = false;
    std::vector<std::unique_ptr<TPopupMenu>> FMenus;
    std::shared_ptr<agnDBForms::TFormAlive> FAlive;
};
