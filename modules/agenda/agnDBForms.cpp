// The agenda's form bases and the CRM side panel.

#include "modules/agenda/agnDBForms.h"
#include "modules/agenda/agnClasses.h"
#include "modules/agenda/agnEditCRM.h"
#include "modules/agenda/agnElements.h"
#include "modules/agenda/WriteCrmStates.h"

#include "modules/documents/vqrClasses.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEngines.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkMenus.h"

namespace {

// One mark of a group's CmkgData.
struct TAgnGroupMark {
    Int64 ID = 0;
    std::string Name;
    // clNone stands for a mark without a colour of its own; RegisterGroup passes it on to the link
    // as it is.
    TColor Color = clNone;
};

// The marks of the group's CmkgData in order; false when the text is no
// JSON array.
bool AgnGroupMarks(const TManagedParams& vGroup, std::vector<TAgnGroupMark>& vMarks) {
    // Emptied before parsing, so text that is no array leaves no marks of an earlier call behind.
    // GroupMenu and RegisterGroup ignore the result and rely on this: they simply loop over
    // nothing.
    vMarks.clear();
    bool isArray = false;
    const std::string text = agnElements::ParamText(vGroup, "CmkgData");
    (void)pmpClasses::JsonHandleArray(text, [&](TJSONArray* Items) {
        // Set inside the callback, so the result tells whether an array was handled, not whether
        // marks were found. An array holding only numbers gives true with vMarks empty.
        isArray = true;
        for (Int64 i = 0; i < Items->Count(); ++i) {
            const auto* item = dynamic_cast<const TDON_Object*>(Items->Item(i));
            // Elements that are not JSON objects are passed over; the marks after them are still
            // read.
            if (item == nullptr) continue;
            TManagedParams mark(*item);
            TAgnGroupMark entry;
            entry.ID = mark.Find("ID").AsInt64();
            entry.Name = mark.Find("Name").AsString();
            const PDataString color = mark.Find("Color");
            // A missing Color and an empty one both give clNone; only a non-empty value is read as
            // an integer.
            entry.Color = color && !color.AsString().empty() ? static_cast<TColor>(color.AsInteger()) : clNone;
            vMarks.push_back(std::move(entry));
        }
    });
    return isArray;
}

// For captions taken from database rows: "Call" becomes "Call{$t-}". Fixed captions such as
// NewLabel go without the suffix, because they are keys to be translated.
std::string AgnUntranslated(const std::string& vText) {
    return vText + std::string(agnDBForms::Untranslated);
}

} // namespace

namespace agnDBForms {

// MayUseMark and EnumPrivileges both build the name here. The two must agree, or a privilege
// granted under one name would be checked under another.
std::string MarkPrivilege(const std::string& vMarkName) {
    return std::string(MarkPrivilegePrefix) + vMarkName;
}

} // namespace agnDBForms

TagnCRMForm::TagnCRMForm() : FAlive(std::make_shared<agnDBForms::TFormAlive>()) {}

// FAlive goes first, so a reload procedure called while BeforeDestruction runs finds its weak
// reference expired and does nothing. The other members, FMenus among them, still exist during
// this body.
TagnCRMForm::~TagnCRMForm() {
    FAlive.reset();
    BeforeDestruction();
}

const std::vector<TManagedParams>& TagnCRMForm::CrmkGroups() {
    if (!FGroupsRead) {
        TkvcSQLTransaction* transaction = GetTransaction();
        // Without a transaction the list is returned empty and FGroupsRead stays false, so a later
        // call tries again.
        if (transaction == nullptr) return FcrmkGroups;
        FcrmkGroups = prmDB::LookupRows(*transaction, TSQLName("viewCmkgData"), {}, TSQLName("CmkgID"));
        // Set only after the lookup has returned: if it raises, the next call reads again. A
        // lookup without rows counts as read. Reload does not reset the flag, so groups changed in
        // the database later do not show in a form that has already read them.
        FGroupsRead = true;
    }
    return FcrmkGroups;
}

// A descendant that overrides the one-parameter overload hides this one by C++ name lookup, and
// needs a using declaration to call it unqualified. Without an override the context stays all
// zero, and BuildCRMLinks then offers neither state marks nor state records.
TCurrentCRMInfo TagnCRMForm::DoGetCurrentCRMInfo() {
    TCurrentCRMInfo info;
    DoGetCurrentCRMInfo(info);
    return info;
}

bool TagnCRMForm::MayUseMark(const std::string& vMarkName) {
    return IsAllow(std::string(agnDBForms::SupervisorPrivilege)) || IsAllow(agnDBForms::MarkPrivilege(vMarkName));
}

bool TagnCRMForm::GroupHasItems(const TManagedParams& vGroup) {
    const TvqeSession* session = GetSession();
    const TUserItem* user = session != nullptr ? session->GetLoginUser() : nullptr;
    if (user != nullptr && user->IsAdmin) return true;
    std::vector<TAgnGroupMark> marks;
    if (!AgnGroupMarks(vGroup, marks)) return false;
    for (const TAgnGroupMark& mark : marks)
        if (MayUseMark(mark.Name)) return true;
    return false;
}

// The returned pointer is borrowed. It is valid until the next BuildCRMLinks clears FMenus, so
// callers must not keep it across a Reload.
TPopupMenu* TagnCRMForm::GroupMenu(const TManagedParams& vGroup, const std::function<void(Int64)>& vClick) {
    auto menu = std::make_unique<TPopupMenu>();
    std::vector<TAgnGroupMark> marks;
    (void)AgnGroupMarks(vGroup, marks);
    for (const TAgnGroupMark& mark : marks) {
        if (!MayUseMark(mark.Name)) continue;
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption(mark.Name);
        // The tag carries the mark's ID to the click handler, which reads it back from Sender; one
        // vClick thus serves the whole menu.
        item->SetTag(mark.ID);
        item->SetEnabled(true);
        item->OnClick = [vClick](TMenuItem* Sender) { vClick(Sender->Tag()); };
        menu->Items().Add(std::move(item));
    }
    // The vector may move its unique_ptrs as it grows, but the menus themselves stay where they
    // are, so pointers already given to links remain valid.
    FMenus.push_back(std::move(menu));
    return FMenus.back().get();
}

void TagnCRMForm::RegisterGroup(const TManagedParams& vGroup, const std::function<void(Int64)>& vClick) {
    if (!GroupHasItems(vGroup)) return;
    RegisterToolLabel(AgnUntranslated(agnElements::ParamText(vGroup, "CmkgName")), clNone);
    std::vector<TAgnGroupMark> marks;
    (void)AgnGroupMarks(vGroup, marks);
    for (const TAgnGroupMark& mark : marks)
        if (MayUseMark(mark.Name))
            RegisterToolLink(
                AgnUntranslated(mark.Name), [vClick](TToolLink* Sender) { vClick(Sender->Tag()); }, mark.ID, true, {},
                {}, mark.Color);
}

void TagnCRMForm::BuildCRMLinks(bool vWithStates) {
    // The links of the last build are gone, and their menus with them.
    FMenus.clear();
    // Read once, so that the state marks and the state records below belong to the same context.
    const TCurrentCRMInfo info = DoGetCurrentCRMInfo();
    // "Insert" covers both the menus for new items and the state marks. The list of written states
    // further down does not depend on it.
    if (IsAllow(std::string(agnDBForms::InsertPrivilege))) {
        RegisterToolLabel(std::string(agnDBForms::NewLabel), clNone);
        for (const TManagedParams& group : CrmkGroups()) {
            TManagedParams copy = group;
            // State groups get no menu here, since their marks are written to an existing item
            // instead of creating one.
            if (copy.Find("CmkgIsState").AsBoolean() || !GroupHasItems(group)) continue;
            TPopupMenu* menu = GroupMenu(group, [this](Int64 Mark) { NewCrmClick(Mark); });
            RegisterToolLink(AgnUntranslated(agnElements::ParamText(group, "CmkgName")), menu,
                             copy.Find("CmkgID").AsInt64(), true, {}, {}, clNone);
        }
        for (const TManagedParams& group : CrmkGroups()) {
            TManagedParams copy = group;
            // With States 7 only the row whose CmkgID is 7 is registered, as direct links instead
            // of a menu. States 0 means no group and must not match a row.
            if (info.States != 0 && copy.Find("CmkgID").AsInt64() == info.States) {
                RegisterGroup(group, [this](Int64 Mark) { NewCRMStateClick(Mark); });
                break;
            }
        }
    }
    if (vWithStates && info.ID != 0) {
        TkvcSQLTransaction* transaction = GetTransaction();
        if (transaction == nullptr) return;
        TSQLGather gather(TSQLName("viewCrmdStates"));
        gather.RegisterField({TSQLName("CmstID"), TSQLName("CrmkName"), TSQLName("CmstUserName")});
        gather.FilterNumber(TSQLName("CmstData"), info.ID);
        gather.RegisterOrder(TSQLName("CmstID"));
        const TManagedParamsArray states = prmDB::LookupRows(*transaction, gather);
        // Returns before the label is registered, so no heading stands over an empty list.
        if (states.empty()) return;
        RegisterToolLabel(std::string(agnDBForms::StatesLabel), clNone);
        for (const TManagedParams& state : states) {
            TManagedParams copy = state;
            // A state "Done" written by "user1" reads "Done [user1]{$t-}". The suffix comes once,
            // at the end of the joined text.
            const std::string caption = agnElements::ParamText(state, "CrmkName") + " [" +
                                        agnElements::ParamText(state, "CmstUserName") + "]" +
                                        std::string(agnDBForms::Untranslated);
            RegisterToolLink(
                caption, [this](TToolLink* Sender) { ShowStateClick(Sender->Tag()); }, copy.Find("CmstID").AsInt64(),
                true, {}, {}, clNone);
        }
    }
}

// The data comes first, because the links are built from the context that DoGetCurrentCRMInfo
// reports at that moment.
void TagnCRMForm::Reload() {
    DoReload();
    BuildLinks();
}

// The weak reference keeps the procedure from prolonging the life of FAlive, whose only owner is
// the form. The raw this is used only after the expiry check, which is sound as long as calls and
// destruction share one thread.
agnDBForms::TReloadProc TagnCRMForm::MakeReloadProc() {
    return [this, alive = std::weak_ptr<agnDBForms::TFormAlive>(FAlive)] {
        if (!alive.expired()) Reload();
    };
}

void TagnCRMForm::NewCrmClick(Int64 vMark) {
    const TCurrentCRMInfo info = DoGetCurrentCRMInfo();
    const Int64 id = agnEditCRM::DoCreateCRM(static_cast<Integer>(vMark), info.Date, info.Parent, MakeReloadProc());
    // An ID of 0 means no item to report, so neither DoNewCrm nor Reload runs.
    if (id == 0) return;
    // Called before Reload, so that a descendant can take note of the new ID before DoReload runs.
    DoNewCrm(id);
    Reload();
}

void TagnCRMForm::NewCRMStateClick(Int64 vMark) {
    const TCurrentCRMInfo info = DoGetCurrentCRMInfo();
    // A state needs both an item to belong to and a mark. The context is read anew at the click,
    // so the state goes to the item current then, not at the time the panel was built.
    if (info.ID == 0 || vMark == 0) return;
    if (WriteCrmStates::DoWriteCRMState(info.ID, static_cast<Integer>(vMark))) Reload();
}

void TagnCRMForm::ShowStateClick(Int64 vState) {
    (void)WriteCrmStates::DoShowCRMState(vState);
}

void TagnCRMForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TagnForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The inherited call comes before this check and so receives a null vPrivileges too.
    if (vPrivileges == nullptr) return;
    vPrivileges->CreateItems({"Attachments", "ImportAttachments"});
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    // Without an open session the fixed privileges and the wizards' are already registered; only
    // those of the marks are left out.
    if (transaction == nullptr) return;
    const TManagedParamsArray marks = prmDB::LookupRows(*transaction, TSQLName("CrmMarks"),
                                                        {TSQLName("CrmkID"), TSQLName("CrmkName")}, TSQLName("CrmkID"));
    for (const TManagedParams& mark : marks) {
        const std::string name = agnElements::ParamText(mark, "CrmkName");
        TPrivilege::Create(vPrivileges, agnDBForms::MarkPrivilege(name), {}, name);
    }
}

namespace agnDBForms {

void PlaceEdit(TprmCustomEdit& vEdit, TWinControl* vParent, const char* vName, std::string_view vLabel, Integer vLeft,
               Integer vTop, Integer vWidth, Integer vLabelWidth) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(vLabelWidth);
    vEdit.SetLabelText(std::string(vLabel));
    vEdit.SetBounds(vLeft, vTop, vWidth, 24);
}

void PlaceControl(TControl& vControl, TWinControl* vParent, const char* vName, const TRect& vRect) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    // The rectangle holds edges, while SetBounds takes a size: (10, 20, 110, 44) becomes 100 wide
    // and 24 high at 10, 20.
    vControl.SetBounds(vRect.Left, vRect.Top, vRect.Right - vRect.Left, vRect.Bottom - vRect.Top);
}

void Detach(std::initializer_list<TControl*> vControls) {
    for (TControl* control : vControls)
        if (control != nullptr) control->SetParent(nullptr);
}

void InTransaction(const std::function<void()>& vProc) {
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    // Checked before vProc is called, so without a session none of its work has begun.
    if (transaction == nullptr) throw Exception("The agenda is not open: log in to save");
    prmDB::TRExecute(*transaction, prmDB::TTRProc(vProc));
}

TagnAgent& Agent() {
    TagnAgent* agent = agnAgent();
    if (agent == nullptr) throw Exception("The agenda is not open: log in to save");
    return *agent;
}

std::string DateTimeText(TDateTime vValue) {
    // In these format strings "nn" is minutes and "mm" is the month.
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", vValue);
}

std::string EnDashDateText(TDateTime vValue, bool vWithTime) {
    // The UTF-8 bytes of U+2013. The date parts are formatted one by one and joined, so the dash
    // never passes through a format string.
    const std::string dash = "\xE2\x80\x93";
    std::string text = rtl::FormatDateTime("yyyy", vValue) + dash + rtl::FormatDateTime("mm", vValue) + dash +
                       rtl::FormatDateTime("dd", vValue);
    if (vWithTime) text += " " + rtl::FormatDateTime("hh:nn:ss", vValue);
    return text;
}

TDateTime DayAndTime(TDateTime vDate, TDateTime vTime) {
    // A TDateTime counts days, with the time of day as the fraction: 45000.75 and 45010.25 give
    // 45000.25.
    return TDateTime(rtl::DateOf(vDate).Value + rtl::TimeOf(vTime).Value);
}

} // namespace agnDBForms
