/*
 * Lays out the card of one user row and extends the base form's steps: the queries are narrowed to
 * rows that are no category, the checks are added before a save, and a new user's password is
 * written along with the row. The typed password lives only in its edit, which is shown in the
 * state dbsNew, read during the write and emptied after the save or on leaving that state. The
 * links start from the current ID() and go through seeds, a modal form or the session.
 * FUserLeachData holds the scope of the card's search, which CopySettings widens for one search.
 */
#include "core/admin/plugin/UsersCard.h"

#include "core/admin/plugin/UsersRules.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

namespace {

// Two columns of labelled controls, a label of LabelWidth beside each.
constexpr Integer LabelWidth = 110;
constexpr Integer ColumnWidth = 330;
constexpr Integer FirstLeft = 8;
// The second column runs from 8 + 330 + 16 = 354 to 684; with the margin of 8 the constructor
// adds, the form is 692 wide.
constexpr Integer SecondLeft = FirstLeft + ColumnWidth + 16;
constexpr Integer RowHeight = 30;
constexpr Integer FirstTop = 8;

// Rows count from 0 in each column, so row 10 is at 8 + 30 * 10 = 308. A null vField leaves the
// control unbound, as for the password edit, and the compile-time test lets the template take
// controls that have no SetFieldText.
template <class TControl>
void PlaceLabelled(TControl& vControl, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
                   Integer vLeft, Integer vRow) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    if constexpr (requires { vControl.SetFieldText(std::string()); })
        if (vField != nullptr) vControl.SetFieldText(vField);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(LabelWidth);
    vControl.SetLabelText(vLabel);
    vControl.SetBounds(vLeft, FirstTop + RowHeight * vRow, ColumnWidth, 24);
}

template <class TEdit>
void PlaceLookup(TEdit& vEdit, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
                 Integer vLeft, Integer vRow) {
    // Null, because a lookup is bound through SetFieldData below and not by a field text.
    PlaceLabelled(vEdit, vParent, vName, nullptr, vLabel, vLeft, vRow);
    vEdit.SetFieldData(vField);
}

void PlaceCheck(TvqeDBCheckBox& vCheck, TWinControl* vParent, const char* vName, const char* vField,
                const char* vCaption, Integer vLeft, Integer vRow) {
    vCheck.SetName(vName);
    vCheck.SetParent(vParent);
    vCheck.SetFieldText(vField);
    vCheck.SetCaption(vCaption);
    vCheck.SetBounds(vLeft, FirstTop + RowHeight * vRow, ColumnWidth, 22);
}

// Frees a modal form at the end of the scope unless it is gone already.
class TModalScope {
public:
    explicit TModalScope(TCustomForm* vForm) : FForm(vForm) {}
    ~TModalScope() {
        // The form is compared by address only and not touched until it is found in the
        // application's list, because closing may have freed it already.
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (Application()->Forms(i) == FForm) {
                Application()->FreeForm(FForm);
                return;
            }
    }
    // A copy would have a scope of its own and could free the form while the first is still in
    // use.
    TModalScope(const TModalScope&) = delete;
    TModalScope& operator=(const TModalScope&) = delete;

private:
    TCustomForm* FForm;
};

} // namespace

TUsersCardForm::TUsersCardForm() {
    SetName("UsersCardForm");
    SetCaption("المستخدمين");
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    // Tall enough for the side column with every link.
    SetClientSize(SecondLeft + ColumnWidth + 8, 560);

    PlaceLabelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", FirstLeft, 0);
    PlaceLabelled(LoginNameEdit, this, "LoginNameEdit", "UsrLoginName", "اسم الدخول", FirstLeft, 1);
    PlaceLabelled(RealNameEdit, this, "RealNameEdit", "UsrRealName", "الاسم الكامل", FirstLeft, 2);
    PlaceLabelled(JobTitleEdit, this, "JobTitleEdit", "UsrJobName", "المسمى الوظيفي", FirstLeft, 3);
    // The category edit offers the parents, whereas the card's own search is kept to the children.
    UserGroupEdit.SetLeach(lchParents);
    PlaceLookup(UserGroupEdit, this, "UserGroupEdit", "UsrCategory", "الفئة", FirstLeft, 4);
    PlaceLabelled(LevelsBox, this, "LevelsBox", "ElmLevel", "المستوى", FirstLeft, 5);
    PlaceLookup(DepartmentsEdit, this, "DepartmentsEdit", "ElmDepartment", "القسم", FirstLeft, 6);
    PlaceLookup(DepGroupsEdit, this, "DepGroupsEdit", "UsrDepartments", "مجموعه الاقسام", FirstLeft, 7);
    PlaceLabelled(PriorLockDaysEdit, this, "PriorLockDaysEdit", "UsrPriorLockDays", "قفل البيانات قبل", FirstLeft, 8);
    PlaceLabelled(AfterLockDaysEdit, this, "AfterLockDaysEdit", "UsrAfterLockDays", "قفل البيانات بعد", FirstLeft, 9);
    PlaceLabelled(UsrExpireDateEdit, this, "UsrExpireDateEdit", "UsrExpireDate", "تاريخ انتهاء", FirstLeft, 10);

    PlaceLookup(CatUserGroupsEdit, this, "CatUserGroupsEdit", "UsrCatGroups", "مجموعه الفئات", SecondLeft, 0);
    PlaceLabelled(InitialPassEdit, this, "InitialPassEdit", nullptr, "كلمة المرور", SecondLeft, 1);
    InitialPassEdit.SetPasswordChar('*');
    // Hidden until DoDBStateChanged reports a new user.
    InitialPassEdit.SetVisible(false);
    PlaceCheck(IsAdminChk, this, "IsAdminChk", "UsrIsAdmin", "مدير", SecondLeft, 2);
    PlaceCheck(ForceBrowsingChk, this, "ForceBrowsingChk", "UsrForceBrowsing", "فرض الدخول بنسخة مستعرض", SecondLeft,
               3);
    PlaceCheck(LevelLimitedChk, this, "LevelLimitedChk", "UsrLevelLimited", "المستوى المحدد فقط", SecondLeft, 4);
    PlaceCheck(EditLimitedChk, this, "EditLimitedChk", "UsrEditLimited", "منع تعديل مستندات الغير", SecondLeft, 5);
    PlaceCheck(UsrShowLimitedChk, this, "UsrShowLimitedChk", "UsrShowLimited", "اخفاء بيانات مستندات الغير", SecondLeft,
               6);
    PlaceCheck(ReportDepartmentsChk, this, "ReportDepartmentsChk", "UsrReportDepartments", "الاقسام في التقارير",
               SecondLeft, 7);
    PlaceCheck(FilterMunimentsChk, this, "FilterMunimentsChk", "UsrFilterMuniments", "تصفيه المستندات", SecondLeft, 8);
    PlaceCheck(ReadOnlyChk, this, "ReadOnlyChk", "UsrIsReadOnly", "للقراءه فقط", SecondLeft, 9);
    // The positions above are written left to right, so the mirroring comes last; a control placed
    // after it would keep its unmirrored position.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TUsersCardForm::~TUsersCardForm() {
    BeforeDestruction();
    // The controls are members held by value and are destroyed before the base form, so they leave
    // it first. The list covers each control the constructor parents; one added there must be
    // added here too.
    for (TControl* control : std::initializer_list<TControl*>{
             &NameEdit,          &LoginNameEdit,     &RealNameEdit,      &JobTitleEdit,         &InitialPassEdit,
             &UserGroupEdit,     &LevelsBox,         &DepartmentsEdit,   &DepGroupsEdit,        &PriorLockDaysEdit,
             &AfterLockDaysEdit, &UsrExpireDateEdit, &CatUserGroupsEdit, &IsAdminChk,           &ForceBrowsingChk,
             &LevelLimitedChk,   &EditLimitedChk,    &UsrShowLimitedChk, &ReportDepartmentsChk, &FilterMunimentsChk,
             &ReadOnlyChk})
        control->SetParent(nullptr);
}

void TUsersCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqeDBForm::InitDBInfo(Info);
    Info.TableName = "Users";
    Info.IDField = "ElmID";
    Info.DefaultControl = &LoginNameEdit;
    // A factory, so the search gets a new users lookup when it needs one; DoCreateFindEdit then
    // sets its scope.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqeUsersEdit>()); };
    Info.NameEdit = &NameEdit;
}

void TUsersCardForm::DoGatherSQL(TSQLGather& Gather) {
    TvqeDBForm::DoGatherSQL(Gather);
    // A null flag counts as a user: without coalesce, "not null" is null and the row would be left
    // out.
    Gather.AddWhere("not coalesce(\"UsrIsCategory\", false)");
}

void TUsersCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqeDBForm::DoGatherIDSQL(Gather, Way);
    // The same condition as in DoGatherSQL, so that an ID found this way belongs to a row the card
    // can show.
    Gather.AddWhere("not coalesce(\"UsrIsCategory\", false)");
}

void TUsersCardForm::InitPostValidators() {
    TvqeDBForm::InitPostValidators();
    // The first argument is the failing condition. Only a new user is asked for a password, as the
    // edit is hidden and empty in the other states.
    if (DBState() == dbsNew)
        (void)TprmValidateItem::Create(InitialPassEdit.Text().empty(), prmLangs::_(std::string(MsgPasswordRequired)),
                                       vkError, &InitialPassEdit);
    // Login names are unique without regard to case among the users (the database's index holds it too).
    const std::string login = rtl::Trim(LoginNameEdit.Text());
    TvqeSession* session = ERPSession();
    // An empty login name is not looked up, so this check does not make users without one clash
    // with each other.
    if (login.empty() || session == nullptr || session->GetDB() == nullptr) return;
    bool taken = false;
    prmDB::TRExecute(*session->GetDB(), [&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select 1 from \"Users\" where lower(\"UsrLoginName\") = lower(?Name) and "
                           "not coalesce(\"UsrIsCategory\", false) and \"ElmID\" <> ?ID limit 1");
        kvFields::WriteAsString(Command.Param("Name"), login);
        // A saved row must not find its own name taken, so its ID is excluded; a new row has none
        // yet and passes 0.
        kvFields::WriteAsInt64(Command.Param("ID"), DBState() == dbsNew ? 0 : ID());
        // One returned row is enough, whatever its value: the statement ended with a row waiting,
        // so the name is in use.
        taken = Command.Execute(true) && !Command.Done();
    });
    (void)TprmValidateItem::Create(taken, prmLangs::_(std::string(MsgLoginNameTaken)), vkError, &LoginNameEdit);
}

void TUsersCardForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoWriteCustomData(vID, Command);
    // Saving an existing user leaves the password alone; that is changed through the
    // ChangePassword link.
    if (DBState() != dbsNew) return;
    TvqeSession* session = ERPSession();
    if (session == nullptr) return;
    // Nested in the insert's transaction: both are kept, or neither.
    session->ChangeUserPass(static_cast<Integer>(vID), InitialPassEdit.Text());
}

void TUsersCardForm::DoAfterPost(TprmDBState OldState) {
    TvqeDBForm::DoAfterPost(OldState);
    // Emptied here as well as on a change of state, so the typed text does not outlast the save.
    InitialPassEdit.SetText({});
    if (TvqeSession* session = ERPSession()) session->UpdateUsers();
}

void TUsersCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqeDBForm::DoDBStateChanged(OldState, NewState);
    InitialPassEdit.SetVisible(NewState == dbsNew);
    // Covers a cancelled entry too: the password typed for one new user must not turn up in the
    // next.
    if (NewState != dbsNew) InitialPassEdit.SetText({});
}

void TUsersCardForm::DoCreateFindEdit(TprmDataEdit& vEdit) {
    TvqeDBForm::DoCreateFindEdit(vEdit);
    // The scope is taken when the edit is created, so FUserLeachData has to be set before a search
    // begins.
    if (auto* lookup = dynamic_cast<TprmLookupEdit*>(&vEdit)) lookup->SetLeach(FUserLeachData);
}

void TUsersCardForm::DoBuildLinks(TprmDBState State) {
    TvqeDBForm::DoBuildLinks(State);
    // True only while a saved row is shown; it is handed to each link, since their actions work on
    // the current row and not on values still being edited.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "الدليل", [this](TToolLink*) { ShowUsersTree(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "تغيير كلمة المرور", [this](TToolLink*) { ChangePassword(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "الصلاحيات", [this](TToolLink*) { ShowRules(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "الفئات", [this](TToolLink*) { ShowCategories(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "بناء ملف الاتصال", [this](TToolLink*) { BuildLauncher(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "بناء ملفات الاتصال للفئه", [this](TToolLink*) { BuildGroupLauncher(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "تعديل البصمه", [this](TToolLink*) { EditFingersClick(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "نسخ اعدادات", [this](TToolLink*) { CopySettings(false); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "نسخ اعدادات إلى", [this](TToolLink*) { CopySettings(true); }, Int64(0), browsing);
}

void TUsersCardForm::ShowUsersTree() {
    (void)prmEngines::SeedList()->Execute("UsersTree", {"ID"}, {TValue::From(ID())});
}

void TUsersCardForm::ChangePassword() {
    (void)prmEngines::SeedList()->Execute("ChangePass", {"User", "ForceChange"},
                                          {TValue::From(ID()), TValue::From(true)});
}

void TUsersCardForm::ShowRules() {
    auto* form = TprmForm::CreateModal<TUsersRulesForm>();
    // Opened right after the creation, so the form is freed even when passing the parameters or
    // showing it raises.
    const TModalScope scope(form);
    // Passed before the window is shown, so that it opens on this card's user; its DoParamsUpdated
    // looks for "UsrID".
    form->UpdateParams({"UsrID"}, {TValue::From(static_cast<Integer>(ID()))});
    (void)form->ShowModal();
}

void TUsersCardForm::ShowCategories() {
    (void)prmEngines::SeedList()->Execute("UserCategoryTbl");
}

void TUsersCardForm::BuildLauncher() {
    if (TvqeSession* session = ERPSession()) (void)session->BuildUserLauncher(static_cast<Integer>(ID()));
}

// The group is the category held by the card's edit, not the user's own ID.
void TUsersCardForm::BuildGroupLauncher() {
    if (TvqeSession* session = ERPSession())
        (void)session->BuildGroupLauncher(static_cast<Integer>(UserGroupEdit.GetData()));
}

void TUsersCardForm::CopySettings(bool vToChosen) {
    TvqeSession* session = ERPSession();
    if (session == nullptr || ID() == 0) return;
    Int64 chosen = 0;
    {
        // Users and categories while choosing; the children again afterwards.
        struct TLeachScope {
            TLeachData& Leach;
            // Done in a destructor so that the scope is narrowed again even when the search
            // raises.
            ~TLeachScope() { Leach = lchChilds; }
        } scope{FUserLeachData};
        // Set before DoFind so that a lookup created for this search gets the wide scope from
        // DoCreateFindEdit.
        FUserLeachData = lchAll;
        chosen = DoFind();
    }
    // The source goes first and the target second. On the card of user 12 with 40 chosen, copying
    // to the chosen one calls (12, 40), and copying from it calls (40, 12).
    const auto self = static_cast<Integer>(ID());
    const auto other = static_cast<Integer>(chosen);
    if (vToChosen)
        session->CopyUserProfile(self, other);
    else
        session->CopyUserProfile(other, self);
}
