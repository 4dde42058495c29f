/*
 * Edits one row of SubAccounts together with a descriptors grid placed under the edits. Loading,
 * saving and link building run in TvqrDBForm, and the overrides here call it first and then add
 * their own step. The session supplies the department filter, the proposed code and the parent
 * book's department; without a session those steps are skipped and the card still works on the
 * plain record. The click handlers test the form's state or the edits themselves, so they do
 * nothing when there is no suitable record.
 */
#include "modules/accounting/plugin/SubAccountsCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/kinds/vqaClassesActions.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeEditElmGroups.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"

#include "base/commons/kvFields.h"

namespace {

constexpr Integer cSbaCardWidth = 640;
// The constructor fills rows 0 to 3. The grid's top is computed from this count, so a field placed
// on row 4 needs it raised to 5, or the grid would lie over that field.
constexpr Integer cSbaRows = 4;
// Tall enough for the side column's buttons and links.
constexpr Integer cSbaGridHeight = 250;

} // namespace

// The owning pointer is declared ahead of the public members in the class, so it is already filled
// when the reference sbaDescriptorsGrid is bound to its target. Swapping the two declarations
// would bind the reference through an empty pointer.
TSubAccountsForm::TSubAccountsForm()
    : FSbaDescriptorsGrid(rtl::New<TsbaDescriptorsGrid>()), sbaDescriptorsGrid(*FSbaDescriptorsGrid) {
    SetName("SubAccountsForm");
    SetCaption(std::string(SubAccountsCard::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(SbaParentEdit, this, "SbaParentEdit", "ElmParent", "الدفتر", 1, 0);
    SbaParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(AccCodeEdit, this, "AccCodeEdit", "ElmCode", "الرمز", 0, 1);
    AccCodeEdit.SetButtonStyle(ebsEllipsis);
    AccCodeEdit.OnButtonClick = [this] { AccCodeEditButtonClick(); };
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);
    vqaPlace::Labelled(SbaAccountEdit, this, "SbaAccountEdit", "SbaAccount", "الحساب", 0, 2);
    SbaAccountEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(IsContactChk, this, "IsContactChk", "SbaIsContact", "جهه اتصال", 1, 2);
    vqaPlace::Labelled(DepartmentsEdit, this, "DepartmentsEdit", "ElmDepartment", "القسم", 0, 3);
    vqaPlace::Labelled(BarcodeEdit, this, "BarcodeEdit", "ElmBarcode", "الباركود", 1, 3);
    const Integer gridTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cSbaRows + 4;
    SetClientSize(cSbaCardWidth, gridTop + cSbaGridHeight);
    sbaDescriptorsGrid.SetName("sbaDescriptorsGrid");
    sbaDescriptorsGrid.SetParent(this);
    sbaDescriptorsGrid.SetBounds(0, gridTop, cSbaCardWidth, cSbaGridHeight);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The button handler captures this, so it is cleared before the edits are detached and a late
// click cannot reach a form that is being destroyed.
TSubAccountsForm::~TSubAccountsForm() {
    BeforeDestruction();
    AccCodeEdit.OnButtonClick = nullptr;
    vqaPlace::Detach({&NameEdit, &SbaParentEdit, &AccCodeEdit, &IsBookChk, &SbaAccountEdit, &IsContactChk,
                      &DepartmentsEdit, &BarcodeEdit, &sbaDescriptorsGrid});
}

void TSubAccountsForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "SubAccounts";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaSubAccountsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &SbaParentEdit;
}

void TSubAccountsForm::DoGatherSQL(TSQLGather& Gather) {
    TvqrDBForm::DoGatherSQL(Gather);
    if (TvqeSession* session = ERPSession()) session->FilterDepartments(Gather, TSQLName("ElmDepartment"));
}

// Applies the same department filter as DoGatherSQL to the search for a record's ID. The two must
// stay in step, otherwise the form could be led to an ID that its own select then filters out.
void TSubAccountsForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrDBForm::DoGatherIDSQL(Gather, Way);
    if (TvqeSession* session = ERPSession()) session->FilterDepartments(Gather, TSQLName("ElmDepartment"));
}

// The sub-account's info is shown in browse state alone, while the parent edit's exclusion is set
// in whatever state the load happens.
void TSubAccountsForm::DoLoadID(Int64 vID) {
    TvqrDBForm::DoLoadID(vID);
    if (DBState() == dbsBrowse) vqaClasses::ShowSbaInfo(static_cast<Integer>(vID));
    // The sub-account is not offered as its own book.
    SbaParentEdit.Element = static_cast<Integer>(vID);
}

// Fills the department of a new record from its book. With a parent whose department is 3, a null
// or 0 ElmDepartment becomes 3, while a 5 chosen by the user stays 5. Existing records and records
// without a parent are left as they are, so moving a saved sub-account to another book does not
// change its department here.
void TSubAccountsForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrDBForm::DoBeforePost(vID, Command);
    const Integer parent = static_cast<Integer>(SbaParentEdit.Data());
    TvqeSession* session = ERPSession();
    if (DBState() != dbsNew || parent == 0 || session == nullptr) return;
    TkvcParam* param = Command.Param("ElmDepartment");
    // The parameter may be absent from the command, in which case nothing is filled in.
    if (param == nullptr || (!kvFields::ReadIsNull(param) && kvFields::ReadAsInt64(param) != 0)) return;
    kvFields::WriteAsForeign(param, session->LookupElmInfo(parent).Department);
}

void TSubAccountsForm::InitPostValidators() {
    TvqrDBForm::InitPostValidators();
    sbaDescriptorsGrid.InitPostValidators();
}

void TSubAccountsForm::AccCodeEditButtonClick() {
    // With no book chosen the parent passed is 0. The code is put into the edit as text and is
    // stored when the record is saved.
    if (TvqeSession* session = ERPSession())
        AccCodeEdit.SetText(session->GenerateCode("SubAccounts", static_cast<Integer>(SbaParentEdit.Data())));
}

void TSubAccountsForm::DoGetActivityData(TvqeActivityData& vData) {
    TvqrDBForm::DoGetActivityData(vData);
    vData.Guid = "Elements";
    vData.Text = NameEdit.Text();
}

void TSubAccountsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : SubAccountsCard::FieldPrivileges)
        TPrivilege::Create(vPrivileges, name);
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

void TSubAccountsForm::SubAccountsTreeClick() {
    TvqeSession* session = ERPSession();
    if (DBState() != dbsBrowse || session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("SubAccountsTree", {"ID"}, {TValue::From(ID())});
}

void TSubAccountsForm::ElmGroupsClick() {
    if (DBState() != dbsBrowse || ID() == 0 || IsBookChk.Checked()) return;
    (void)DoEditElmGroups("SubAccounts", ID());
}

// Works on the account held by the edit, not on this record's own ID, so a sub-account without an
// account opens nothing.
void TSubAccountsForm::ArchiveClick() {
    if (DBState() != dbsBrowse || SbaAccountEdit.Data() == 0) return;
    ArchiveManagers().ManageElement(static_cast<Integer>(SbaAccountEdit.Data()), GetSeedItem());
}

void TSubAccountsForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("الدليل", [this](TToolLink*) { SubAccountsTreeClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("العمليات", [this](TToolLink*) { ViewDBLogs(); }, Int64(0), browsing);
    // EditElmGroups is among the names EnumPrivileges registers for this card, so the string must
    // match the one in FieldPrivileges.
    if (IsAllow("EditElmGroups"))
        (void)RegisterToolLink("المجموعات", [this](TToolLink*) { ElmGroupsClick(); }, Int64(0), browsing);
    if (IsAllow("UseArchives"))
        (void)RegisterToolLink("الارشيف", [this](TToolLink*) { ArchiveClick(); }, Int64(0), browsing);
}
