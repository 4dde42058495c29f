/*
 * Builds the back-office screens for the web shop's users, their classes, their groups and their
 * addresses, and registers the seeds that open them. The user card only displays a record: a
 * link's handler checks its conditions, runs an update or a TstfAgent call inside
 * prmDB::TRExecute, then loads the record again or moves to another one. Group membership lives in
 * the WugpItems array of WbusGroups, so the tick dialog edits one user across many group rows. The
 * address list is a plain query rebuilt on every filter change. Destructors detach member controls
 * before those members die.
 */
#include "modules/store/plugin/webUsers.h"

#include "modules/store/stfAgent.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/screens/vqeSelectData.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlObjects.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>
#include <utility>

using prmLangs::_;

namespace {

// Two columns, each with 16 units of gap, plus one closing margin of 16. A ColumnWidth of 300, for
// instance, would give 2 * 316 + 16 = 648. The cards and the groups grid derive their widths from
// this value.
constexpr Integer cWusCardWidth = 2 * (vqaPlace::ColumnWidth + 16) + 16;
constexpr Integer cWusGroupsGridHeight = 360;
constexpr Integer cWusAddressesWidth = 900;
constexpr Integer cWusAddressesHeight = 480;

// Looks each name up before creating it, so calling this again on the same list, or after a base
// class has added one of the names, makes no duplicate. A null list is ignored.
void wusPrivileges(TCustomPrivileges* vPrivileges, std::initializer_list<const char*> vNames) {
    if (vPrivileges == nullptr) return;
    for (const char* name : vNames)
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

// Adds the seed that opens TForm, unless the list is null or already holds one called vName; in
// that case the existing seed keeps its caption, parent and icon untouched. The parent is given by
// name only and is not looked up here.
template <class TForm>
void wusSeed(TSeedItems* vSeeds, const char* vName, const char* vCaption, const char* vIcon = "") {
    if (vSeeds == nullptr || vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
    seed->SetCaption(vCaption);
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
    if (*vIcon != '\0') seed->SetIconName(vIcon);
}

// The address's member of its WusadData object.
std::string wusMember(const TDON_Value* vData, const char* vName) {
    // A null vData gives an empty string, so the caller can fill a whole row without testing each
    // column.
    return vData == nullptr ? std::string() : TJSONValueHelper::GetAsString(vData, vName);
}

} // namespace

// ============================================================================
// TwebUsersCardForm
// ============================================================================

TwebUsersCardForm::TwebUsersCardForm() {
    // The two numbers that end each Labelled call are the column (0 or 1) and the row (0 to 4).
    // The field name before the caption must match a column of WebUsers, the table set in
    // InitDBInfo.
    SetName("webUsersCardForm");
    SetCaption("المستخدمين");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(EmailEdit, this, "EmailEdit", "WusrEmail", "البريد الاكتروني", 0, 0);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "WusrName", "الاسم", 1, 0);
    vqaPlace::Labelled(PhoneEdit, this, "PhoneEdit", "WusrPhone", "الهاتف", 0, 1);
    vqaPlace::Labelled(CountryEdit, this, "CountryEdit", "WusrCountry", "البلد", 1, 1);
    vqaPlace::Labelled(CityEdit, this, "CityEdit", "WusrCity", "المدينه", 0, 2);
    vqaPlace::Labelled(BirthdayEdit, this, "BirthdayEdit", "WusrBirthday", "الميلاد", 1, 2);
    vqaPlace::Labelled(AccEdit, this, "AccEdit", "WusrAccount", "الحساب", 0, 3);
    vqaPlace::Labelled(WusrClassesEdit, this, "WusrClassesEdit", "WusrClass", "الفئه", 1, 3);
    vqaPlace::Labelled(AdminChk, this, "AdminChk", "WusrIsAdmin", "مدير", 0, 4);
    vqaPlace::Labelled(IsConfirmedChk, this, "IsConfirmedChk", "WusrIsConfirmed", "فعال", 1, 4);
    // The extra 60 makes room for the close button under the fields. The button runs from height -
    // 40 to height - 10, so it is 30 high, and it is 96 wide with 8 left at the right edge.
    const Integer height = vqaPlace::SmallCardHeight + 60;
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق",
                                  {cWusCardWidth - 112, height - 40, cWusCardWidth - 8, height - 10});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    CloseBtn.OnClick = [this] { Close(); };
    SetClientSize(cWusCardWidth, height);
    // Comes last, once every control and the client size are set, so that the mirroring for
    // right-to-left reading works on the final layout.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The order matters. BeforeDestruction runs while this class is still whole, because virtual calls
// made later from a base destructor would no longer reach its overrides. The controls are members
// and die before the base class does, so they are detached here; otherwise the form could still
// refer to destroyed controls. The click handler holds this and is cleared first.
TwebUsersCardForm::~TwebUsersCardForm() {
    BeforeDestruction();
    CloseBtn.OnClick = nullptr;
    vqaPlace::Detach({&EmailEdit, &NameEdit, &PhoneEdit, &CountryEdit, &CityEdit, &BirthdayEdit, &AccEdit,
                      &WusrClassesEdit, &AdminChk, &IsConfirmedChk, &CloseBtn});
}

// The base class fills Info first and the lines after it override its values. The factory lambda
// captures nothing, so it does not depend on this card staying alive.
void TwebUsersCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstfDBForm::InitDBInfo(Info);
    Info.TableName = "WebUsers";
    Info.IDField = "WusrID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TWebUsersEdit>()); };
}

// Declares the six rights that DoBuildLinks and the click handlers test with IsAllow. A right
// added for a new link has to be listed here as well as in the table there.
void TwebUsersCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TstfDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    wusPrivileges(vPrivileges,
                  {webUsers::RightSyncWebAccounts, webUsers::RightEditWebUserGroups, webUsers::RightLinkAccount,
                   webUsers::RightAddWebUser, webUsers::RightDeleteWebUser, webUsers::RightMakeAdmin});
}

void TwebUsersCardForm::DoBuildLinks(TprmDBState State) {
    TstfDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("الحساب", [this](TToolLink*) { AccountsCardClick(); });
    (void)RegisterToolLink("الفئه", [this](TToolLink*) { WusrClassClick(); });
    // Each row pairs a caption with the right it needs and the method it runs. The order of the
    // rows is the order in which the links are registered.
    const std::pair<const char*, std::pair<const char*, void (TwebUsersCardForm::*)()>> guarded[] = {
        {"تزامن الحسابات", {webUsers::RightSyncWebAccounts, &TwebUsersCardForm::SyncWebAccountsClick}},
        {"المجموعات", {webUsers::RightEditWebUserGroups, &TwebUsersCardForm::EditWebUserGroupsClick}},
        {"ربط حساب", {webUsers::RightLinkAccount, &TwebUsersCardForm::LinkAccountClick}},
        {"اضافه حساب", {webUsers::RightAddWebUser, &TwebUsersCardForm::AddWebUserClick}},
        {"حذف حساب", {webUsers::RightDeleteWebUser, &TwebUsersCardForm::DeleteWebUserClick}},
        {"تفعيل مدير", {webUsers::RightMakeAdmin, &TwebUsersCardForm::MakeAdminClick}}};
    for (const auto& [caption, link] : guarded) {
        // Copied by value because the table is a local array that is gone by the time a link is
        // clicked. A reference to its entry would dangle.
        const auto handler = link.second;
        // A link is left out altogether when its right is missing. The handlers test the same
        // right again, since they are public and can be called without the link.
        if (IsAllow(link.first)) (void)RegisterToolLink(caption, [this, handler](TToolLink*) { (this->*handler)(); });
    }
}

// Called after an update so that the card shows what the database now holds. An ID of 0 means no
// current record, and nothing is loaded.
void TwebUsersCardForm::Reload() {
    if (ID() != 0) (void)LoadID(ID());
}

// Opens the card of the linked account through its seed. Data() is 0 when the user has no account,
// and the click then does nothing.
void TwebUsersCardForm::AccountsCardClick() {
    if (AccEdit.Data() != 0) (void)prmEngines::SeedList()->Execute("AccountsCard", AccEdit.Data());
}

// Needs no right, unlike the links in the guarded table. It asks for a class outside the write,
// then stores the choice and reads the card again.
void TwebUsersCardForm::WusrClassClick() {
    TkvcSQLTransaction* transaction = Transaction();
    if (ID() == 0 || transaction == nullptr) return;
    TvqeSelectDataInfo info("WusrClasses");
    info.IDField = "WuscsID";
    info.NameField = "WuscsName";
    info.CodeField = "WuscsCode";
    // The "none" row clears the class; a cancel answers -1.
    info.UseNone = true;
    const Int64 chosen = DoSelectID(info);
    // Only -1 stops here. The answer for the "none" row must pass on to the update, as that is how
    // a class is removed.
    if (chosen == -1) return;
    // The command is created inside the lambda, so it is destroyed before TRExecute gets control
    // back. If the update throws, the exception skips the Reload below.
    prmDB::TRExecute(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("update \"WebUsers\" set \"WusrClass\" = ?Class where \"WusrID\" = ?ID");
        kvFields::WriteAsForeign(command->Param("Class"), chosen);
        kvFields::WriteAsInt64(command->Param("ID"), ID());
        (void)command->Execute(false);
    });
    Reload();
}

// No test for an empty card is needed here, because DoEditWebUserGroups returns false for an ID of
// 0. The card has no control that shows groups, so nothing is reloaded.
void TwebUsersCardForm::EditWebUserGroupsClick() {
    if (IsAllow(webUsers::RightEditWebUserGroups)) (void)webUsers::DoEditWebUserGroups(ID());
}

// Works only for a user without an account; an existing link is not replaced. The lookup goes by
// the e-mail shown on the card, and an answer of 0 ends the click without a message. The agent
// takes Integer keys, so the user's ID has to fit that type.
void TwebUsersCardForm::LinkAccountClick() {
    const TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr || ID() == 0 || Transaction() == nullptr || AccEdit.Data() != 0 ||
        !IsAllow(webUsers::RightLinkAccount))
        return;
    const Integer account = agent->LookupWebUserAccount(EmailEdit.Text());
    if (account == 0) return;
    prmDB::TRExecute(*Transaction(), [&] { agent->UpdateWebUserAccount(static_cast<Integer>(ID()), account); });
    Reload();
}

// Cancelling the input, or entering only spaces, which trim to an empty text, ends the click
// before anything is written.
void TwebUsersCardForm::AddWebUserClick() {
    const TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr || Transaction() == nullptr || !IsAllow(webUsers::RightAddWebUser)) return;
    std::string email;
    if (!prmEngines::MsgInput(email, "Syncplug->msgEnterEmail")) return;
    email = rtl::Trim(email);
    if (email.empty()) return;
    // Declared outside the lambda to carry the new key out of it. It stays 0 when no user was
    // registered, and the card then remains on its present record.
    Integer id = 0;
    prmDB::TRExecute(*Transaction(), [&] { id = agent->RegisterWebUser(email); });
    if (id != 0) SetID(id);
}

// All conditions are tested before the question is asked, so nobody is asked to confirm a deletion
// that would then be refused.
void TwebUsersCardForm::DeleteWebUserClick() {
    const TstfAgent* agent = stfClasses::stfAgent();
    // A confirmed user is never deleted here.
    if (agent == nullptr || ID() == 0 || Transaction() == nullptr || IsConfirmedChk.Checked() ||
        !IsAllow(webUsers::RightDeleteWebUser))
        return;
    if (!prmClasses::MsgBox()->MsgWarning(_("msgDelete"))) return;
    bool deleted = false;
    prmDB::TRExecute(*Transaction(), [&] { deleted = agent->DeleteWebUser(static_cast<Integer>(ID())); });
    // The card leaves the record only when the agent reports the deletion. Otherwise the user
    // still exists and stays on display.
    if (deleted) GoToID(iwDelete);
}

// One link both grants and withdraws the role. The tick box is read once into admin, which picks
// the question and, negated, the value written: a ticked box asks msgRemoveAdmin and stores false.
// Reading it once keeps the question and the write in agreement.
void TwebUsersCardForm::MakeAdminClick() {
    TkvcSQLTransaction* transaction = Transaction();
    if (ID() == 0 || transaction == nullptr || !IsAllow(webUsers::RightMakeAdmin)) return;
    const bool admin = AdminChk.Checked();
    if (!prmClasses::MsgBox()->MsgWarning(_(admin ? "Syncplug->msgRemoveAdmin" : "Syncplug->msgMakeAdmin"))) return;
    prmDB::TRExecute(*transaction, [&] {
        // The returning clause makes this update yield a row, which is why it is executed with
        // true, as the selects are, and closed afterwards. The plain updates use false.
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "update \"WebUsers\" set \"WusrIsAdmin\" = ?IsAdmin where \"WusrID\" = ?ID returning \"WusrID\"");
        kvFields::WriteAsBoolean(command->Param("IsAdmin"), !admin);
        kvFields::WriteAsInt64(command->Param("ID"), ID());
        (void)command->Execute(true);
        command->Close();
    });
    Reload();
}

// Concerns all accounts and not the current record, so it tests no ID, and it calls the agent
// without a TRExecute around it. The card moves only when the agent answers true.
void TwebUsersCardForm::SyncWebAccountsClick() {
    const TstfAgent* agent = stfClasses::stfAgent();
    if (agent == nullptr || !IsAllow(webUsers::RightSyncWebAccounts)) return;
    if (agent->WebSyncAccounts()) Last(true);
}

// ============================================================================
// TwebUserClassesCardForm
// ============================================================================

TwebUserClassesCardForm::TwebUserClassesCardForm() {
    SetName("webUserClassesCardForm");
    SetCaption("الفئات");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "WuscsName", "الاسم", 0, 0);
    vqaPlace::Labelled(CodeEdit, this, "CodeEdit", "WuscsCode", "الرمز", 1, 0);
    vqaPlace::Labelled(DiscountRateEdit, this, "DiscountRateEdit", "WuscsDiscountRate", "نسبه الحسم", 0, 1);
    SetClientSize(cWusCardWidth, vqaPlace::SmallCardHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Same order as in the user card: finish the form while it is whole, then detach the member
// controls before they are destroyed.
TwebUserClassesCardForm::~TwebUserClassesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &CodeEdit, &DiscountRateEdit});
}

void TwebUserClassesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TstfDBForm::InitDBInfo(Info);
    Info.TableName = "WusrClasses";
    Info.IDField = "WuscsID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TWusrClassesEdit>()); };
}

void TwebUserClassesCardForm::DoBuildLinks(TprmDBState State) {
    TstfDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
}

// ============================================================================
// TWbusGroupsForm
// ============================================================================

TWbusGroupsForm::TWbusGroupsForm() : FWugpGrid(rtl::New<TwebUsersGrid>()), WugpGrid(*FWugpGrid) {
    // WugpGrid is a reference to the grid that FWugpGrid owns. FWugpGrid is declared ahead of it
    // in the class and is therefore initialised first. Swapping the two declarations would bind
    // the reference through a pointer that is not yet set.
    SetName("WbusGroupsForm");
    SetCaption("مجموعات المستخدمين");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "WugpName", "الاسم", 0, 0);
    // Start of the second row, under the name. The label takes 20 from here and the grid begins at
    // top + 22 and ends at top + 382. The client height of top + 390 leaves a margin of 8 below
    // it.
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight;
    WugpLbl.SetName("WugpLbl");
    WugpLbl.SetParent(this);
    WugpLbl.SetCaption("المستخدمين");
    WugpLbl.SetBounds(vqaPlace::FirstLeft, top, cWusCardWidth - 2 * vqaPlace::FirstLeft, 20);
    WugpGrid.SetName("WugpGrid");
    WugpGrid.SetParent(this);
    WugpGrid.SetBounds(vqaPlace::FirstLeft, top + 22, cWusCardWidth - 2 * vqaPlace::FirstLeft, cWusGroupsGridHeight);
    SetClientSize(cWusCardWidth, top + 30 + cWusGroupsGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWbusGroupsForm::~TWbusGroupsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &WugpLbl, &WugpGrid});
}

void TWbusGroupsForm::InitDBInfo(TprmDBInfo& Info) {
    TstfDBForm::InitDBInfo(Info);
    Info.TableName = "WbusGroups";
    Info.IDField = "WugpID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TWbusGroupsEdit>()); };
}

// The grid is set up before the base class starts, so it is ready for whatever the start-up does
// with the card's controls.
void TWbusGroupsForm::DoStartUp() {
    WugpGrid.InitGridData();
    TstfDBForm::DoStartUp();
}

void TWbusGroupsForm::DoBuildLinks(TprmDBState State) {
    TstfDBForm::DoBuildLinks(State);
    (void)RegisterToolLabel("ادوات");
}

// ============================================================================
// TWebEditUserGroupsForm
// ============================================================================

TWebEditUserGroupsForm::TWebEditUserGroupsForm() : FGroupsList(rtl::New<TprmListBox>()), GroupsList(*FGroupsList) {
    // The positions below are fixed for this 340 by 420 frame: the list ends at 340, the buttons
    // fill 350 to 378 and the status bar covers the last 22 from 398. A change of the frame's size
    // means changing them too.
    vqeDialogControls::Frame(*this, "WebEditUserGroupsForm", _("مجموعات العناصر"), 340, 420, true);
    ElmEdit.SetName("ElmEdit");
    ElmEdit.SetParent(this);
    ElmEdit.SetBounds(8, 8, 324, 24);
    // Serves as a heading that shows whose groups are listed. The user is set by LoadItems and
    // cannot be changed in the dialog.
    ElmEdit.SetReadOnly(true);
    ElmEdit.SetAlignment(eaCenter);
    ElmEdit.SetLabelStyle(elsNone);
    ElmEdit.SetButtonStyle(ebsNone);
    GroupsList.SetName("GroupsList");
    GroupsList.SetParent(this);
    GroupsList.SetBounds(8, 40, 324, 300);
    GroupsList.SetHint(_("المجموعة"));
    GroupsList.SetShowCheckBoxes(true);
    GroupsList.SetItemHeight(26);
    GroupsList.Font().SetStyle(TFontStyles{fsBold});
    vqeScreensLayout::PlaceButton(OkBtn, this, "OkBtn", "موافق", {8, 350, 104, 378});
    // The button has no click handler and saves nothing itself. It ends the modal loop with mrOk,
    // and DoEditWebUserGroups then calls SaveElmGroups.
    OkBtn.SetModalResult(mrOk);
    OkBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق", {110, 350, 206, 378});
    CloseBtn.SetModalResult(mrCancel);
    CloseBtn.SetCancel(true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 398, 340, 22);
    StatusBar.SetAlign(alBottom);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWebEditUserGroupsForm::~TWebEditUserGroupsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&ElmEdit, &GroupsList, &OkBtn, &CloseBtn, &StatusBar});
}

void TWebEditUserGroupsForm::LoadItems(Int64 vUser) {
    // Set before the groups are loaded, because the query is built from FUser, and kept for
    // SaveElmGroups.
    FUser = vUser;
    ElmEdit.SetData(vUser);
    DoLoadUserGroups();
}

// Empties the list before looking for a transaction, so without one the dialog shows no groups
// instead of those of an earlier load.
void TWebEditUserGroupsForm::DoLoadUserGroups() {
    GroupsList.BeginUpdate();
    GroupsList.Items()->Clear();
    GroupsList.EndUpdate();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    // The user's id is a number of ours, written into the statement as one.
    const std::string sql = "select \"WugpID\", \"WugpName\", (" + std::to_string(FUser) +
                            " = any(\"WugpItems\")) \"WugpIsChecked\" from \"WbusGroups\" order by \"WugpID\"";
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
    GroupsList.BeginUpdate();
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // The group's key is stored as the item's tag. SaveElmGroups reads it back from there, so
        // the tag must not be used for anything else.
        TprmListItem* item = GroupsList.Items()->Add(kvFields::ReadAsString(command->Field("WugpName")), {},
                                                     kvFields::ReadAsInt64(command->Field("WugpID")));
        item->SetChecked(kvFields::ReadAsBoolean(command->Field("WugpIsChecked")));
    }
    GroupsList.EndUpdate();
}

// Writes every listed group, whether or not its tick was changed. This does no harm to unchanged
// groups, because both statements leave the array as it is when the user is already in it or
// already out of it.
void TWebEditUserGroupsForm::SaveElmGroups() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || FUser == 0) return;
    prmDB::TRExecute(*transaction, [&] {
        // The test for overlap (&&) keeps the user from being added twice. For value 7, {3,7}
        // overlaps and stays, while {3} becomes {3,7}. A null array makes the test null, which
        // falls to the else branch, and array_append then starts a new array {7}.
        std::unique_ptr<TkvcSQLCommand> add = transaction->CreateCommand(
            "update \"WbusGroups\" set \"WugpItems\" = case when \"WugpItems\" && array[?Value]::int[] then "
            "\"WugpItems\" else array_append(\"WugpItems\", ?Value) end where \"WugpID\" = ?WugpID");
        // Takes out every occurrence: {3,7,7} without 7 becomes {3}. An array that does not hold
        // the value comes back unchanged.
        std::unique_ptr<TkvcSQLCommand> remove = transaction->CreateCommand(
            "update \"WbusGroups\" set \"WugpItems\" = array_remove(\"WugpItems\", ?Value) where \"WugpID\" = ?WugpID");
        for (Integer i = 0; i < GroupsList.Items()->Count(); ++i) {
            const TprmListItem* item = GroupsList.Items()->Items(i);
            TkvcSQLCommand& command = item->Checked() ? *add : *remove;
            // The same two commands serve all items, so the chosen one is closed before it gets
            // new values and runs again. Both parameters are set anew in each round, as the group
            // differs.
            command.Close();
            kvFields::WriteAsInteger(command.Param("Value"), static_cast<Integer>(FUser));
            kvFields::WriteAsInteger(command.Param("WugpID"), static_cast<Integer>(item->Tag()));
            (void)command.Execute(false);
        }
    });
}

// ============================================================================
// TWebUserAddressesForm
// ============================================================================

TWebUserAddressesForm::TWebUserAddressesForm()
    : FwebAddressesGrid(rtl::New<TstfGrid>()), webAddressesGrid(*FwebAddressesGrid) {
    SetName("WebUserAddressesForm");
    SetCaption("عناوين المستخدمين");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cWusAddressesWidth, cWusAddressesHeight);
    // Bound to no field, hence the null name: its text is read only by Reload.
    vqaPlace::Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 0, 0);
    webAddressesGrid.SetName("webAddressesGrid");
    webAddressesGrid.SetParent(this);
    webAddressesGrid.SetHint("Addresses");
    webAddressesGrid.SetRowSelect(true);
    webAddressesGrid.SetReadOnly(true);
    const Integer top = vqaPlace::FirstTop + vqaPlace::RowHeight;
    webAddressesGrid.SetBounds(0, top, cWusAddressesWidth, cWusAddressesHeight - top);
    webAddressesGrid.SetAlign(alBottom);
    // Makes a text column and returns it for Reload to write through. A column made with vShown
    // false starts hidden but is filled like the others, so it has its data when it is made
    // visible.
    const auto column = [this](const char* vName, const char* vTitle, Integer vWidth, bool vShown) {
        TprmCustomColumn* made =
            TprmCustomColumn::AutoCreate<TprmStringColumn>(&webAddressesGrid, vName, vTitle, vWidth, "");
        made->SetVisible(vShown);
        return made;
    };
    UserCol = column("UserCol", "User", 200, true);
    NameCol = column("NameCol", "Name", 120, true);
    UserNameCol = column("UserNameCol", "UserName", 120, false);
    CountryCol = column("CountryCol", "Country", 100, true);
    StateCol = column("StateCol", "State", 100, true);
    CityCol = column("CityCol", "City", 100, false);
    DistrictCol = column("DistrictCol", "District", 100, false);
    PhoneCol = column("PhoneCol", "Phone", 110, true);
    PostCodeCol = column("PostCodeCol", "PostCode", 80, false);
    AddressCol = column("AddressCol", "Address", 160, true);
    // Created directly because the helper above makes only text columns. This one holds a boolean.
    IsBusinessCol =
        TprmCustomColumn::AutoCreate<TprmBooleanColumn>(&webAddressesGrid, "IsBusinessCol", "IsBusiness", 70, "");
    TaxNumberCol = column("TaxNumberCol", "TaxNumber", 100, false);
    TaxRegionCol = column("TaxRegionCol", "TaxRegion", 100, false);
    IDNumberCol = column("IDNumberCol", "IDNumber", 100, true);
    CompanyCol = column("CompanyCol", "Company", 100, false);
    // Attached after the columns exist, because Reload writes through their pointers, which are
    // null until then.
    FilterEdit.OnChange = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TWebUserAddressesForm::~TWebUserAddressesForm() {
    BeforeDestruction();
    // Cleared before the controls are detached, so that a change raised during the teardown cannot
    // start Reload on a form that is being destroyed.
    FilterEdit.OnChange = nullptr;
    vqaPlace::Detach({&FilterEdit, &webAddressesGrid});
}

// Gives the grid its first rows; later loads come from changes of the filter.
void TWebUserAddressesForm::DoStartUp() {
    TstfForm::DoStartUp();
    Reload();
}

void TWebUserAddressesForm::DoBuildLinks() {
    TstfForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
}

void TWebUserAddressesForm::Reload() {
    {
        // This scope ends with its block, before the test for a transaction. Without a transaction
        // the grid is therefore left empty and no longer in an update.
        const prmGrids::TUpdateScope update(webAddressesGrid);
        webAddressesGrid.Clear();
    }
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return;
    const std::string text = rtl::Trim(FilterEdit.Text());
    // The left joins keep addresses whose user or country is not found. concat_ws skips nulls, so
    // one missing field does not spoil the searched text. strpos looks for the exact text: "Ali"
    // does not find "ali", and % or _ have no special meaning. WusadData is searched as raw text,
    // its member names included. Rows come with the highest user key first, then by address key.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        std::string("select * from \"WusrAddresses\" left join \"WebUsers\" on \"WusrID\" = \"WusadUser\" left join "
                    "\"WebCountries\" on \"WbcnID\" = \"WusadWebCountry\"") +
        (text.empty() ? ""
                      : " where strpos(concat_ws(' ', \"WusrEmail\", \"WusrName\", \"WusadName\", "
                        "\"WusadUserName\", \"WusadData\"), ?Text) > 0") +
        " order by \"WusadUser\" desc, \"WusadID\"");
    // The parameter exists only when the where clause was added, so this test must match the one
    // in the statement above.
    if (!text.empty()) kvFields::WriteAsString(command->Param("Text"), text);
    // Holds one update open for the whole fill. It ends when the method is left, also when a read
    // throws halfway.
    const prmGrids::TUpdateScope update(webAddressesGrid);
    Integer row = 0;
    const auto field = [&](const char* vName) { return kvFields::ReadAsString(command->Field(vName)); };
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        // The column setters below take no row and write to the active one, so this has to come
        // first for each record. Rows count up from 0.
        webAddressesGrid.SetActiveRow(row++);
        // The row carries the key of the address's user, not of the address itself.
        webAddressesGrid.Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("WusadUser")));
        UserCol->SetAsString(prmStrings::MergeCode(field("WusrEmail"), field("WusrName")));
        NameCol->SetAsString(field("WusadName"));
        UserNameCol->SetAsString(field("WusadUserName"));
        CountryCol->SetAsString(field("WbcnName"));
        // Text that is no JSON object leaves these columns empty.
        std::unique_ptr<TDON_Value> data;
        try {
            // A throw for unreadable text is caught here, within the row, so one bad address does
            // not stop the list from loading.
            data = kvDON::JsonParseValueString(field("WusadData"), {});
        } catch (const std::exception&) {
            data.reset();
        }
        // Valid JSON need not be an object: [1,2] or 5 parses without a throw and is dropped here,
        // because the columns below are read as named members.
        if (dynamic_cast<TDON_Object*>(data.get()) == nullptr) data.reset();
        const TDON_Value* object = data.get();
        StateCol->SetAsString(wusMember(object, "WusadState"));
        CityCol->SetAsString(wusMember(object, "WusadCity"));
        DistrictCol->SetAsString(wusMember(object, "WusadDistrict"));
        PhoneCol->SetAsString(wusMember(object, "WusadPhone"));
        PostCodeCol->SetAsString(wusMember(object, "WusadPostCode"));
        AddressCol->SetAsString(wusMember(object, "WusadAddress"));
        // Without an object this column gets false, while the text columns get an empty string.
        IsBusinessCol->SetAsBoolean(object != nullptr && TJSONValueHelper::GetAsBoolean(object, "WusadIsBusiness"));
        TaxNumberCol->SetAsString(wusMember(object, "WusadTaxNumber"));
        TaxRegionCol->SetAsString(wusMember(object, "WusadTaxRegion"));
        IDNumberCol->SetAsString(wusMember(object, "WusadIDNumber"));
        CompanyCol->SetAsString(wusMember(object, "WusadCompany"));
    }
}

// ============================================================================
// opening
// ============================================================================

namespace webUsers {

// The user must be loaded before the dialog is shown, and the ticks are read only after it has
// closed with mrOk. A failure while saving is not caught here and reaches the caller.
bool DoEditWebUserGroups(Int64 vUser) {
    if (vUser == 0) return false;
    auto* form = TprmForm::CreateModal<TWebEditUserGroupsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadItems(vUser);
    if (form->ShowModal() != mrOk) return false;
    form->SaveElmGroups();
    return true;
}

void RegisterUsersSeed(TSeedItems* vSeeds) {
    // The only one of the four seeds with an icon. The others leave vIcon at its empty default,
    // and wusSeed then sets none.
    wusSeed<TwebUsersCardForm>(vSeeds, "WebUsers", "المستخدمين", "Users");
}
void RegisterAddressesSeed(TSeedItems* vSeeds) {
    wusSeed<TWebUserAddressesForm>(vSeeds, "WebUserAddressesForm", "عناوين المستخدمين");
}
void RegisterClassesSeed(TSeedItems* vSeeds) {
    // The seed's name is the key by which wusSeed finds duplicates and by which a seed list can
    // open it, so it has to stay as spelled, with its small first letter.
    wusSeed<TwebUserClassesCardForm>(vSeeds, "webUserClasses", "فئات المستخدمين");
}
void RegisterGroupsSeed(TSeedItems* vSeeds) {
    wusSeed<TWbusGroupsForm>(vSeeds, "WbusGroups", "مجموعات المستخدمين");
}

} // namespace webUsers
