// The ERP form bases: TvqeForm and TvqeDBForm, and the unit's small routines.

#include "core/screens/vqeDBCtrls.h"

#include "core/users/vqClasses.h"
#include "core/users/vqEditLocation.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <cmath>

// ---------------------------------------------------------------- routines

namespace vqeDBCtrls {

// Gives the ERP forms their session, privileges, activity link and log entries. Tools of other
// units are reached through function slots, which callers test before use. The record form turns
// the answers of IsAllow into visible buttons, a read-only state and accepted actions, and sets
// the read-only state again at start-up, after new parameters, on a new record and after a post.
// The life-cycle overrides run the base first, because they correct or extend what it has set.
TManageActivitiesProc& ManageActivitiesProc() {
    static TManageActivitiesProc proc;
    return proc;
}

// Empty until another unit sets it; EditFingersClick then does nothing.
TEditElmFingersProc& EditElmFingersProc() {
    static TEditElmFingersProc proc;
    return proc;
}

// Words a type number in the user's language, with the Arabic text as the key for the translation.
// The numbers have gaps (4 is followed by 100), and an unlisted one gives an empty text, not an
// error.
std::string DSCName(Integer vType) {
    switch (vType) {
    case 0:
        return prmLangs::_("نص");
    case 1:
        return prmLangs::_("منطقي");
    case 2:
        return prmLangs::_("رقم");
    case 3:
        return prmLangs::_("تاريخ");
    case 4:
        return prmLangs::_("وقت");
    case 100:
        return prmLangs::_("لائحة");
    case 200:
        return prmLangs::_("متعدد");
    case 300:
        return prmLangs::_("عنصر");
    default:
        return {};
    }
}

// A number outside -1 to 1 gives an empty text.
std::string JurLockFilterName(Integer vValue) {
    switch (vValue) {
    case -1:
        return prmLangs::_("غير مثبت");
    case 0:
        return prmLangs::_("الكل");
    case 1:
        return prmLangs::_("مثبت");
    default:
        return {};
    }
}

// Unlike the two slots above, this one starts with a working editor. It can still be replaced or
// emptied, so callers test it too.
TEditLocationProc& EditLocationProc() {
    static TEditLocationProc proc = [](const std::string& vLocation) {
        return vqEditLocation::DoEditLocation(vLocation);
    };
    return proc;
}

void vqeViewLocation(const std::string& vLocation) {
    if (vLocation.empty()) return;
    // The chosen point is dropped on purpose: this routine shows a location and stores nothing.
    if (const TEditLocationProc& edit = EditLocationProc()) (void)edit(vLocation);
}

TColor RemainColor(double vElmDebit, double vElmCredit, bool vPaid) {
    // The difference is compared as Currency, so the tiny remainders of double arithmetic count as
    // settled. A debit of 0.1 + 0.2 against a credit of 0.3 leaves about 0.00000000000000006,
    // which becomes zero. vPaid matters only when something remains.
    if (Currency::FromDouble(std::fabs(vElmDebit - vElmCredit)) == Currency()) return RemainSettledColor;
    return vPaid ? RemainPartColor : RemainOpenColor;
}

// An option that is not registered counts as switched off.
bool FirmOption(const std::string& vName) {
    const TprmCustomOption* option = prmEngines::OptionManager()->GetOption(vName);
    return option != nullptr && option->AsBoolean();
}

} // namespace vqeDBCtrls

namespace {

// The activities list of vData through the entry, when the user may see it.
void OpenActivities(TvqeSession* vSession, bool vAllowed, const TvqeActivityData& vData) {
    // Both form bases come through here, so the right, the guid and the session are checked in one
    // place.
    if (!vAllowed || vData.Guid.empty() || vSession == nullptr) return;
    if (const vqeDBCtrls::TManageActivitiesProc& proc = vqeDBCtrls::ManageActivitiesProc()) proc(*vSession, vData);
}

void AddActivitiesPrivilege(TCustomPrivileges* vPrivileges) {
    // The name must stay the one the forms pass to IsAllow, or the right could not be granted for
    // them.
    if (vPrivileges != nullptr) TPrivilege::Create(vPrivileges, "Activities");
}

} // namespace

// ---------------------------------------------------------------- TvqeForm

TvqeSession* TvqeForm::GetSession() {
    // The cast gives null both for no session and for one of another class; the program's session
    // then steps in.
    if (auto* session = dynamic_cast<TvqeSession*>(TvqForm::GetSession())) return session;
    return vqeSession();
}

TkvcSQLTransaction* TvqeForm::GetTransaction() {
    TvqeSession* session = GetSession();
    return session != nullptr ? session->Transaction() : nullptr;
}

bool TvqeForm::IsAllow(const std::string& vPrivilege) {
    return vqeDBCtrls::FormIsAllow(GetSession(), this, vPrivilege);
}

// The form fills the data in DoGetActivityData. An empty Guid means that the form has no
// activities, and DoBuildLinks then adds no link.
TvqeActivityData TvqeForm::ActivityData() {
    TvqeActivityData data;
    DoGetActivityData(data);
    return data;
}

void TvqeForm::ManageActivity(const TvqeActivityData& vData) {
    OpenActivities(GetSession(), IsAllow("Activities"), vData);
}

void TvqeForm::DoFixupParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqForm::DoFixupParams(vParams);
    // Only a missing session is filled in; one the caller passed stays.
    if (vParams->ItemOfName("Session") == nullptr)
        if (TvqeSession* session = vqeSession()) vParams->GetParam("Session")->SetAsObject(session);
}

void TvqeForm::DoStartUp() {
    TvqForm::DoStartUp();
    // The 0 stands where a record form logs its ID, as this form has no record.
    if (TvqeSession* session = vqeSession()) session->AppLogsDB(GetSeedName(), "Open", 0);
}

void TvqeForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqForm::EnumPrivileges(vSeedItem, vPrivileges);
    AddActivitiesPrivilege(vPrivileges);
}

void TvqeForm::DoBuildLinks() {
    TvqForm::DoBuildLinks();
    // Reset first, so that no pointer to a link of an earlier build remains when the condition
    // below fails.
    FActivityLink = nullptr;
    if (IsAllow("Activities") && !ActivityData().Guid.empty())
        FActivityLink = RegisterToolLink(std::string(vqeDBCtrls::ActivitiesCaption),
                                         [this](TToolLink*) { ActivityClick(); }, Int64(0), true, {}, {}, clNone);
}

// ---------------------------------------------------------------- TvqeDBForm

TvqeSession* TvqeDBForm::GetSession() {
    // May return null, as it does not fall back. Members that can work with the program's session
    // call ERPSession instead.
    return dynamic_cast<TvqeSession*>(TvqDBForm::GetSession());
}

TvqeSession* TvqeDBForm::ERPSession() {
    if (TvqeSession* session = GetSession()) return session;
    return vqeSession();
}

bool TvqeDBForm::IsAdminUser() {
    TvqeSession* session = ERPSession();
    return session != nullptr && session->LoginUser() != nullptr && session->LoginUser()->IsAdmin;
}

bool TvqeDBForm::IsAllow(const std::string& vPrivilege) {
    return vqeDBCtrls::FormIsAllow(ERPSession(), this, vPrivilege);
}

TGrantSecurity TvqeDBForm::GetSecurity(const std::string& vName) {
    TvqeSession* session = ERPSession();
    // Without a session the answer is a denial.
    return session != nullptr ? session->GetSecurity(vName) : gsDeny;
}

TvqeActivityData TvqeDBForm::ActivityData() {
    TvqeActivityData data;
    // Set before the hook, so that a form can still put another ID in its place.
    data.ID = ID();
    DoGetActivityData(data);
    return data;
}

void TvqeDBForm::ManageActivity(const TvqeActivityData& vData) {
    OpenActivities(ERPSession(), IsAllow("Activities"), vData);
}

void TvqeDBForm::ViewDBLogs() {
    TvqeSession* session = ERPSession();
    // An ID of 0 means no saved record, for which there is no log to show.
    if (ID() == 0 || session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("repAppLogs", {"RefName", "RefID", "Run"},
                                       {TValue::From(GetSeedName()), TValue::From(ID()), TValue::From(true)});
}

void TvqeDBForm::EditFingersClick() {
    TvqeSession* session = ERPSession();
    if (ID() == 0 || session == nullptr) return;
    if (const vqeDBCtrls::TEditElmFingersProc& proc = vqeDBCtrls::EditElmFingersProc()) proc(*session, ID());
}

void TvqeDBForm::EditElmLocationClick() {
    TvqeSession* session = ERPSession();
    const vqeDBCtrls::TEditLocationProc& edit = vqeDBCtrls::EditLocationProc();
    if (ID() == 0 || session == nullptr || !edit) return;
    const auto element = static_cast<Integer>(ID());
    // The starting point is sought in three steps: the record's own location, then that of the
    // parent chosen in the form, then the session's default.
    TmapPoint location = session->GetElmLocation(element);
    if (location.IsEmpty() && DBInfo().ParentEdit != nullptr)
        location = session->GetElmLocation(static_cast<Integer>(DBInfo().ParentEdit->GetData()));
    if (location.IsEmpty()) location = session->DefLocation();
    const TmapPoint chosen = edit(location.AsString());
    // An empty point leaves the stored location alone. A borrowed starting point is saved for this
    // record only if the editor returns it.
    if (!chosen.IsEmpty()) session->SetElmLocation(element, chosen);
}

void TvqeDBForm::AddSeedToolbarClick() {
    TvqeSession* session = ERPSession();
    if (session == nullptr || GetSeedItem() == nullptr || !session->Connected()) return;
    (void)session->GetToolbars();
}

TkvcSQLTransaction* TvqeDBForm::Transaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->Transaction() : nullptr;
}

// Names the record's kind in the bond that DoAfterDelete writes; a form can override it when the
// table name does not fit.
std::string TvqeDBForm::DoGetDeleteNoteBondName(Int64 /*vID*/) {
    return TableName();
}

void TvqeDBForm::ApplyPrivilegeReadOnly(const std::string& vPrivilege) {
    // Works both ways: a granted right lifts the read-only state and a missing one sets it. For
    // administrators the state stays as the base left it.
    if (!IsAdminUser()) UpdateReadOnly(!IsAllow(vPrivilege));
}

// By the record the form has: Insert for none (or a new one), else Update.
void TvqeDBForm::ApplyRecordReadOnly() {
    ApplyPrivilegeReadOnly(ID() == 0 || DBState() == dbsNew ? "Insert" : "Update");
}

void TvqeDBForm::DoStartUp() {
    TvqDBForm::DoStartUp();
    // The start-up sets the read-only state of the form alone: the
    // privileges' state comes back over it.
    ApplyRecordReadOnly();
}

void TvqeDBForm::DoParamsUpdated() {
    TvqDBForm::DoParamsUpdated();
    if (DoUseDBControls()) {
        const bool insert = IsAllow("Insert");
        const bool update = IsAllow("Update");
        // Each button keeps its own visibility as a condition, so a right can hide a button but
        // never bring back one the base has hidden.
        if (NewBtn() != nullptr) NewBtn()->SetVisible(NewBtn()->Visible() && insert);
        // Either right keeps this button, since editing covers new records as well as saved ones.
        if (EditBtn() != nullptr) EditBtn()->SetVisible(EditBtn()->Visible() && (insert || update));
        if (DeleteBtn() != nullptr) DeleteBtn()->SetVisible(DeleteBtn()->Visible() && IsAllow("Delete"));
    }
    // Outside the block above, because forms without database controls need the read-only state
    // too.
    ApplyRecordReadOnly();
}

void TvqeDBForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The record actions the screen checks on its seed (DoAcceptDBAction,
    // DoGetCanNavigate), so that the rights editor can grant them per entry:
    // unlisted, a user who is no administrator could never add a record.
    if (vPrivileges != nullptr)
        for (const char* own : {"Insert", "Update", "Delete", "Navigate"})
            (void)vPrivileges->ForceName(own);
    AddActivitiesPrivilege(vPrivileges);
}

void TvqeDBForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqDBForm::DoDBStateChanged(OldState, NewState);
    // On a new record the right that counts changes from Update to Insert, even if the form was
    // read-only for the record before.
    if (NewState == dbsNew) ApplyPrivilegeReadOnly("Insert");
}

void TvqeDBForm::DoLoadID(Int64 vID) {
    // The pointer is null when DoBuildLinks added no link.
    TvqDBForm::DoLoadID(vID);
    // The activities link follows the record it names.
    if (FActivityLink != nullptr) FActivityLink->SetEnabled(vID != 0 && DBState() == dbsBrowse);
    if (TvqeSession* session = ERPSession()) session->AppLogsDB(GetSeedName(), "Load", vID);
}

void TvqeDBForm::DoAfterDelete(Int64 vID) {
    TvqDBForm::DoAfterDelete(vID);
    TvqeSession* session = ERPSession();
    if (session == nullptr) return;
    // Logged before the note is asked for, so the deletion is on record whether or not a note
    // follows.
    session->AppLogsDB(GetSeedName(), "Delete", vID);
    if (!vqeDBCtrls::FirmOption("aoptDeleteNote")) return;
    std::string note;
    // The record is already gone. Cancelling or leaving the text empty skips the note and does not
    // undo the deletion.
    if (prmEngines::MsgInput(note, vqeDBCtrls::DeleteNotePrompt) && !note.empty())
        session->WriteBond(std::string(vqeDBCtrls::DeleteNoteGuid), DoGetDeleteNoteBondName(vID), vID, note);
}

void TvqeDBForm::DoAfterPost(TprmDBState OldState) {
    TvqDBForm::DoAfterPost(OldState);
    // Once posted, the record is no longer new and Update decides. A user who holds just Insert
    // finds the form read-only after saving.
    ApplyPrivilegeReadOnly("Update");
    TvqeSession* session = ERPSession();
    if (session == nullptr) return;
    // The name goes into the log entry only when the form has a name edit.
    if (TCustomEdit* name = DBInfo().NameEdit)
        session->AppLogsDB(GetSeedName(), "Post", ID(), {"Name"}, {Variant(name->Text())});
    else
        session->AppLogsDB(GetSeedName(), "Post", ID());
}

void TvqeDBForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TvqDBForm::DoAcceptDBAction(Action, Accept);
    // A refusal by the base is final; the privileges can only narrow what it accepts. Actions not
    // listed below keep its yes.
    if (!Accept) return;
    switch (Action) {
    case pdaNew:
        Accept = IsAllow("Insert");
        break;
    case pdaEdit:
        Accept = IsAllow("Update");
        break;
    case pdaDelete:
        Accept = IsAllow("Delete");
        break;
    default:
        break;
    }
}

bool TvqeDBForm::DoGetReadOnly() {
    if (TvqDBForm::DoGetReadOnly()) return true;
    TvqeSession* session = ERPSession();
    // A read-only session makes the form read-only for administrators too. Without a session the
    // base's answer stands.
    return session != nullptr && session->IsReadOnly();
}

bool TvqeDBForm::DoGetCanNavigate() {
    return TvqDBForm::DoGetCanNavigate() && IsAllow("Navigate");
}

void TvqeDBForm::DoBuildLinks(TprmDBState State) {
    TvqDBForm::DoBuildLinks(State);
    FActivityLink = nullptr;
    // The link is added even for an unsaved record, but disabled; DoLoadID enables it once a
    // record is loaded in the browse state.
    if (IsAllow("Activities") && !ActivityData().Guid.empty())
        FActivityLink =
            RegisterToolLink(std::string(vqeDBCtrls::ActivitiesCaption), [this](TToolLink*) { ActivityClick(); },
                             Int64(0), ID() != 0 && State == dbsBrowse, {}, {}, clNone);
}
