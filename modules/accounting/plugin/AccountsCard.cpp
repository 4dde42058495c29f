/*
 * Lays out a card whose controls are bound to columns of the Accounts table, and steps into the
 * base form's cycle of reading, clearing, saving and deleting. A read first prepares the level
 * list and the book look-up, then loads the values, sends the load event and fits the descriptor
 * grid to the account's book. Clearing for a copy leaves a flag that the next state change uses up
 * to mark the copied descriptors for saving. Saving a new account fills gaps in the insert command
 * from its book. The side links work on the current record and are registered anew for the state
 * given.
 */
#include "modules/accounting/plugin/AccountsCard.h"

#include "modules/accounting/plugin/AccImport.h"
#include "modules/accounting/plugin/vqaPlace.h"

#include "modules/accounting/dialogs/vqaAccMemberships.h"
#include "modules/accounting/dialogs/vqaAccSubAccounts.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "modules/documents/vqrClasses.h"

#include "core/screens/vqeEditElmGroups.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/screens/vqeSelectData.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkFrames.h"

#include <initializer_list>
#include <vector>

namespace {

constexpr Integer cAccCardWidth = 640;
constexpr Integer cAccHeaderRows = 2;
// Rows enough for the side column's links to show without scrolling.
constexpr Integer cAccPageRows = 9;

// Sets a key of the insert command to the book's value where the command
// holds none; a book's 0 is written as null.
void acInherit(TkvcSQLCommand& vCommand, const char* vField, Integer vBookValue, bool vForeign = true) {
    TkvcParam* param = vCommand.Param(vField);
    if (param == nullptr) return;
    // Null and 0 both count as empty: a command holding 7 keeps it, while one holding 0 takes the
    // book's value.
    if (!kvFields::ReadIsNull(param) && kvFields::ReadAsInt64(param) != 0) return;
    // A foreign key has no row for 0, hence the null. AccType is the one field passed with false,
    // and it goes in as a plain integer.
    if (vForeign)
        kvFields::WriteAsForeign(param, vBookValue);
    else
        kvFields::WriteAsInteger(param, vBookValue);
}

} // namespace

// The public reference is bound to the grid the private pointer owns. This relies on the pointer
// being declared first in the class, because members are initialized in the order of declaration,
// not of this list.
TAccountsCardForm::TAccountsCardForm()
    : FAccDescriptorsGrid(rtl::New<TaccDescriptorsGrid>()), AccDescriptorsGrid(*FAccDescriptorsGrid) {
    SetName("AccountsCardForm");
    SetCaption(std::string(AccountsCard::Caption));
    // Must come before the layout is mirrored at the end, which reads this mode. Without an
    // application the form keeps its default direction.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());

    // The arguments after the parent are the control's name, its column in the table, its caption,
    // and then its place as column and row, both from 0. Here (0, 0) is the top left cell and (1,
    // 0) the one beside it.
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "ElmName", "الاسم", 0, 0);
    vqaPlace::Labelled(AccParentEdit, this, "AccParentEdit", "ElmParent", "الدفتر", 1, 0);
    AccParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(AccCodeEdit, this, "AccCodeEdit", "ElmCode", "الرمز", 0, 1);
    vqaPlace::Labelled(IsBookChk, this, "IsBookChk", "ElmIsBook", "دفتر", 1, 1);

    // The page area starts 4 below the two header rows, and the client area ends 4 below the
    // pages. Both follow from the row constants, so a further header row needs only cAccHeaderRows
    // raised. The fullest page uses six rows, 0 to 5, of the nine.
    const Integer pagesTop = vqaPlace::FirstTop + vqaPlace::RowHeight * cAccHeaderRows + 4;
    const Integer pagesHeight = vqaPlace::RowHeight * cAccPageRows + 40;
    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetBounds(4, pagesTop, cAccCardWidth - 8, pagesHeight);
    PageControl.Items().BeginUpdate();
    FGeneralPage = PageControl.Items().Add();
    FGeneralPage->SetCaption("عام");
    FOptionsPage = PageControl.Items().Add();
    FOptionsPage->SetCaption("خيارات");
    FDescriptorsPage = PageControl.Items().Add();
    FDescriptorsPage->SetCaption("الواصفات");
    PageControl.Items().EndUpdate();
    SetClientSize(cAccCardWidth, pagesTop + pagesHeight + 4);

    TWinControl* general = FGeneralPage->Page();
    vqaPlace::Labelled(AccTypeBox, general, "AccTypeBox", "AccType", "طبيعة الحساب", 0, 0);
    (void)BeginLoadingData();
    // Filled between the loading marks, so that a change in the box counts as loading and not as
    // an edit by the user.
    AccTypeBox.RebuildItems();
    (void)EndLoadingData();
    vqaPlace::Labelled(AccFinalsEdit, general, "AccFinalsEdit", "AccFinal", "حـ . الختامي", 1, 0);
    vqaPlace::Labelled(AccDealersEdit, general, "AccDealersEdit", "AccDealer", "المندوب", 0, 1);
    vqaPlace::Labelled(RegionEdit, general, "RegionEdit", "AccRegion", "المنطقة", 1, 1);
    vqaPlace::Labelled(LevelsBox, general, "LevelsBox", "ElmLevel", "المستوى", 0, 2);
    vqaPlace::Labelled(DepartmentsEdit, general, "DepartmentsEdit", "ElmDepartment", "القسم", 1, 2);
    vqaPlace::Labelled(AccCurIDEdit, general, "AccCurIDEdit", "AccCurID", "عمله الحساب", 0, 3);
    vqaPlace::Labelled(AccBrnIDEdit, general, "AccBrnIDEdit", "AccBrnID", "فرع الحساب", 1, 3);
    AccBrnIDEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(BarcodeEdit, general, "BarcodeEdit", "ElmBarcode", "الباركود", 0, 4);
    vqaPlace::Labelled(CreateDateEdit, general, "CreateDateEdit", "ElmCreateDate", "تاريخ الانشاء", 1, 4);
    // For display only: MakeInsertSQL drops this column, so a date typed for a new account would
    // be lost.
    CreateDateEdit.SetReadOnly(true);
    vqaPlace::Labelled(ElmImageEdit, general, "ElmImageEdit", "ElmImage", "الصوره", 0, 5);

    TWinControl* options = FOptionsPage->Page();
    vqaPlace::Labelled(IsDealerChk, options, "IsDealerChk", "AccIsDealer", "مندوب", 0, 0);
    vqaPlace::Labelled(IsFinalChk, options, "IsFinalChk", "AccIsFinal", "ختامي", 1, 0);
    vqaPlace::Labelled(IsContactChk, options, "IsContactChk", "AccIsContact", "جهه اتصال", 0, 1);
    vqaPlace::Labelled(AccUseSubAccountChk, options, "AccUseSubAccountChk", "AccUseSubAccount",
                       "فرض الحساب الثاوي", 1, 1);
    vqaPlace::Labelled(InactiveChk, options, "InactiveChk", "ElmInactive", "غير نشط", 0, 2);
    vqaPlace::Labelled(SbaGroupsEdit, options, "SbaGroupsEdit", "AccSbaGroup", "مجموعه الثانوي", 1, 2);
    vqaPlace::Labelled(AccMinBalanceEdit, options, "AccMinBalanceEdit", "AccMinBalance", "الحد الادنى", 0, 3);
    vqaPlace::Labelled(AccMaxBalanceEdit, options, "AccMaxBalanceEdit", "AccMaxBalance", "الحد الاعلى", 1, 3);

    AccDescriptorsGrid.SetName("AccDescriptorsGrid");
    AccDescriptorsGrid.SetParent(FDescriptorsPage->Page());
    // The grid fills its whole page, so the right-to-left flip below has nothing to move there and
    // goes through the other two pages only.
    AccDescriptorsGrid.SetAlign(alClient);

    // Attached once the grid it works on is in place, and taken off again first thing in the
    // teardown.
    AccParentEdit.OnDataChanged = [this] { AccParentEditDataChanged(); };
    // Follows the last placement, since mirroring works on the bounds the controls have at this
    // moment.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The pages hold their controls laid out left to right too.
    if (BiDiMode() == bdRightToLeft)
        for (TprmPageItem* page : {FGeneralPage, FOptionsPage})
            tkFrames::FlipChildControls(*page->Page(), false);
    PageControl.SetPageIndex(0);
}

TAccountsCardForm::~TAccountsCardForm() {
    BeforeDestruction();
    // Taken off before the controls are detached, so that a change of data during the teardown
    // cannot call back into a form that is being destroyed.
    AccParentEdit.OnDataChanged = nullptr;
    // The controls are members of the form, not property of their parents, so they leave their
    // parents while all of them still exist. The page control comes last, after the controls on
    // its pages. A control added to the card belongs in this list too.
    vqaPlace::Detach({&NameEdit,        &AccParentEdit,  &AccCodeEdit,    &IsBookChk,      &AccTypeBox,
                      &AccFinalsEdit,   &AccDealersEdit, &RegionEdit,     &LevelsBox,      &DepartmentsEdit,
                      &ElmImageEdit,    &AccCurIDEdit,   &AccBrnIDEdit,   &BarcodeEdit,    &CreateDateEdit,
                      &IsDealerChk,     &IsFinalChk,     &IsContactChk,   &AccUseSubAccountChk, &InactiveChk,
                      &SbaGroupsEdit,   &AccMinBalanceEdit, &AccMaxBalanceEdit, &AccDescriptorsGrid, &PageControl});
}

void TAccountsCardForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrDBForm::InitDBInfo(Info);
    Info.TableName = "Accounts";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    // Every call makes a new look-up edit, which the caller owns.
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqaAccountsEdit>()); };
    Info.NameEdit = &NameEdit;
    Info.ParentEdit = &AccParentEdit;
}

// Used both for the record's own query and for the search for an ID. The two must keep the same
// scope, or moving between records could reach an ID whose record the other query does not return.
// Each condition is added only when its agent or session exists.
void TAccountsCardForm::RestrictToUser(TSQLGather& Gather) {
    if (TAccAgent* agent = vqaClasses::AccAgent()) agent->FilterDepartments(Gather, TSQLName("ElmDepartment"));
    if (TvqeSession* session = ERPSession()) session->AppendElmLevels(TSQLName("ElmID"), TSQLName("Accounts"), Gather);
}

void TAccountsCardForm::DoGatherSQL(TSQLGather& Gather) {
    TvqrDBForm::DoGatherSQL(Gather);
    RestrictToUser(Gather);
}

TSQLText TAccountsCardForm::MakeInsertSQL(const TSQLGather& Gather) {
    // The gathered fields arrive as const, so the column is taken out of a copy. The caller's list
    // keeps it, and the date is still read and shown.
    TSQLGather gather = Gather;
    std::erase_if(gather.Fields, [](const TSQLFieldInfo& Field) { return Field.Name.View() == "ElmCreateDate"; });
    return TvqrDBForm::MakeInsertSQL(gather);
}

void TAccountsCardForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrDBForm::DoGatherIDSQL(Gather, Way);
    RestrictToUser(Gather);
}

void TAccountsCardForm::DoStartReadingData(Int64 vID) {
    TvqrDBForm::DoStartReadingData(vID);
    // The firm's levels, once the session is known: inside a read, whose
    // changes start no new record.
    if (!FLevelsRead) {
        // Set before the rebuild, so a read started from within it would not begin another. The
        // list is built once per form, and levels changed later do not show on a card already in
        // use.
        FLevelsRead = true;
        LevelsBox.RebuildItems();
    }
    // The account is not offered as its own book.
    AccParentEdit.Element = static_cast<Integer>(vID);
    // Points the picture at the record about to be read, before its values are loaded.
    ElmImageEdit.AttRefID = vID;
}

void TAccountsCardForm::DoLoadID(Int64 vID) {
    TvqrDBForm::DoLoadID(vID);
    // Read after the base has loaded the record, so this is the new record's book and not the
    // previous one's.
    const Integer parent = static_cast<Integer>(AccParentEdit.Data());
    if (DBState() == dbsBrowse) {
        // Names and values are matched by position, so the two lists must stay equally long and in
        // the same order. DoAfterDelete sends the same five names.
        prmEngines::Eventer()->Process(std::string(AccountsCard::ElmLoadEvent), {"ID", "Guid", "Name", "Code", "Parent"},
                                       {TValue::From(vID), TValue::From(std::string(AccountsCard::ElmLoadGuid)),
                                        TValue::From(NameEdit.Text()), TValue::From(AccCodeEdit.Text()),
                                        TValue::From(parent)});
        vqaClasses::ShowAccInfo(static_cast<Integer>(vID));
    }
    // Done in every state, not just in browse. The change handler of the book ignores changes made
    // while loading, so a loaded record gets its descriptor group here.
    AccDescriptorsGrid.UseElmDscGroup(parent);
}

void TAccountsCardForm::AccParentEditDataChanged() {
    // While a record loads, DoLoadID picks the group itself once all values are in. Reacting here
    // as well would read the rows too early.
    if (IsLoadingData()) return;
    // The rows are read again first and then narrowed to the new book's group, so that rows left
    // out under the former book can come back.
    AccDescriptorsGrid.ReadData(ID(), nullptr, nullptr);
    AccDescriptorsGrid.UseElmDscGroup(static_cast<Integer>(AccParentEdit.Data()));
}

void TAccountsCardForm::DoAcceptClearData(TControl* Control, ISQLCommand* Intf, TprmDBAction Action, bool& Accept) {
    TvqrDBForm::DoAcceptClearData(Control, Intf, Action, Accept);
    // A new account starts under the same book.
    if (Action == pdaNew && Control == &AccParentEdit) Accept = false;
}

void TAccountsCardForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqrDBForm::DoClearData(Action, KeepControls);
    // Assigned on every clear, so a plain new record also wipes a mark left by an earlier copy.
    FCopyDescriptors = KeepControls;
    if (!KeepControls) return;
    // A copy of the record: its code is its own.
    AccCodeEdit.ClearData();
}

void TAccountsCardForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqrDBForm::DoDBStateChanged(OldState, NewState);
    // The copied descriptor values are saved with the new account; marked
    // once the record is new, so that the mark starts no edit of the old one.
    if (NewState == dbsNew && FCopyDescriptors) AccDescriptorsGrid.SetModified(true);
    // Dropped on any change of state, used or not. After one copy, the next plain new record does
    // not mark the grid.
    FCopyDescriptors = false;
}

void TAccountsCardForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqrDBForm::DoBeforePost(vID, Command);
    // Values are inherited at creation only. An existing account moved to another book keeps its
    // own.
    if (DBState() != dbsNew) return;
    const Integer parent = static_cast<Integer>(AccParentEdit.Data());
    TAccAgent* agent = vqaClasses::AccAgent();
    // An account at the top has no book to take from, and without the agent the book cannot be
    // looked up. In both cases the command stays as entered.
    if (parent == 0 || agent == nullptr) return;
    const TAccInfo book = vqaClasses::LookupAccInfo(*agent, parent);
    // Written directly and not through acInherit, because the book's flag wins here: an account
    // ticked as a contact under a book that is not one is saved without the tick.
    if (TkvcParam* param = Command.Param("AccIsContact")) kvFields::WriteAsBoolean(param, book.AccIsContact);
    // With 3 as the book's final account, an empty field is saved as 3 and a chosen 5 stays 5. If
    // the book has 0 as well, null is written.
    acInherit(Command, "AccFinal", book.AccFinal);
    acInherit(Command, "AccType", book.AccType, false);
    acInherit(Command, "AccSbaGroup", book.AccSbaGroup);
    acInherit(Command, "AccCurID", book.AccCurID);
    acInherit(Command, "AccBrnID", book.AccBrnID);
    acInherit(Command, "ElmDepartment", book.Department);
}

void TAccountsCardForm::InitPostValidators() {
    TvqrDBForm::InitPostValidators();
    // The grid adds its own validators to those of the form, so its rows are checked in the same
    // save.
    AccDescriptorsGrid.InitPostValidators();
}

void TAccountsCardForm::DoAfterDelete(Int64 vID) {
    TvqrDBForm::DoAfterDelete(vID);
    // The negated ID tells a delete from a load under the same event: deleting account 12 sends
    // -12 with empty name and code and parent 0. A listener has to test the sign before using the
    // number.
    prmEngines::Eventer()->Process(std::string(AccountsCard::ElmLoadEvent), {"ID", "Guid", "Name", "Code", "Parent"},
                                   {TValue::From(-vID), TValue::From(std::string(AccountsCard::ElmLoadGuid)),
                                    TValue::From(std::string()), TValue::From(std::string()), TValue::From(0)});
}

void TAccountsCardForm::DoGetActivityData(TvqeActivityData& vData) {
    TvqrDBForm::DoGetActivityData(vData);
    // The activity entry goes under "Elements", not under the "Accounts" that the load event
    // carries.
    vData.Guid = "Elements";
    vData.Text = NameEdit.Text();
}

void TAccountsCardForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrDBForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // Several of these names are asked for again through IsAllow in DoBuildLinks, so a name
    // changed in the list must be changed there too.
    for (const char* name : AccountsCard::FieldPrivileges)
        TPrivilege::Create(vPrivileges, name);
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

Integer TAccountsCardForm::TargetBook() {
    // For book 12 this is 12, for account 15 under book 12 it is also 12, and for an account
    // without a book it is 0. It reads the controls and not the stored record; the imports call it
    // in browse state, where the two agree.
    return IsBookChk.Checked() ? static_cast<Integer>(ID()) : static_cast<Integer>(AccParentEdit.Data());
}

void TAccountsCardForm::AccTreeClick() {
    TvqeSession* session = ERPSession();
    // The order of the tests matters: the second runs only when the session is there, so no
    // capsules are asked of a null pointer.
    if (session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("AccTree", {"ID"}, {TValue::From(ID())});
}

void TAccountsCardForm::AccProcsClick() {
    TvqeSession* session = ERPSession();
    if (session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("ManageAccProcs", {"ID", "Account", "AccName"},
                                       {TValue::From(ID()), TValue::From(ID()), TValue::From(NameEdit.Text())});
}

void TAccountsCardForm::ElmGroupsClick() {
    // The link is registered for books as well, so this is where a click on a book ends without
    // effect.
    if (DBState() != dbsBrowse || ID() == 0 || IsBookChk.Checked()) return;
    (void)DoEditElmGroups("Accounts", ID());
}

void TAccountsCardForm::SubAccountsClick() {
    if (DBState() == dbsBrowse) (void)vqaAccSubAccounts::DoViewAccSubAccounts(static_cast<Integer>(ID()));
}

void TAccountsCardForm::MembershipsClick() {
    if (DBState() == dbsBrowse) (void)vqaAccMemberships::DoViewAccMemberships(static_cast<Integer>(ID()));
}

void TAccountsCardForm::AccMovesClick() {
    TvqeSession* session = ERPSession();
    if (DBState() != dbsBrowse || ID() == 0 || session == nullptr || session->Capsules() == nullptr) return;
    (void)session->Capsules()->Execute("repVouItems", {"Account", "IgnoreAuto", "Run", "_IsInternal"},
                                       {TValue::From(ID()), TValue::From(true), TValue::From(true),
                                        TValue::From(true)});
}

void TAccountsCardForm::ImportAccountsClick() {
    if (DBState() != dbsBrowse) return;
    // The card moves only when the import reports success; otherwise it stays on the current
    // record.
    if (AccImport::DoImportAccounts(TargetBook())) Last(true);
}

void TAccountsCardForm::ImportContactClick() {
    TAccAgent* agent = vqaClasses::AccAgent();
    if (DBState() != dbsBrowse || agent == nullptr) return;
    TvqeSelectDataInfo info("Contacts");
    info.IDField = "ElmID";
    info.NameField = "ElmName";
    info.CodeField = "ElmCode";
    const Int64 contact = DoSelectID(info);
    // Zero or less means that no contact was picked, and the question is then not asked. After the
    // import the card stays where it is.
    if (contact <= 0 || !prmEngines::MsgYes(AccountsCard::MsgImportContact)) return;
    (void)vqaClasses::ImportContact(*agent, static_cast<Integer>(contact), TargetBook());
}

void TAccountsCardForm::ArchiveClick() {
    if (DBState() != dbsBrowse || ID() == 0) return;
    ArchiveManagers().ManageElement(static_cast<Integer>(ID()), GetSeedItem());
}

void TAccountsCardForm::DoBuildLinks(TprmDBState State) {
    TvqrDBForm::DoBuildLinks(State);
    // Taken from the argument and handed to every link below. A link whose privilege is missing is
    // not registered at all, whereas a permitted one is registered in the other states too, with
    // false here.
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("الدليل", [this](TToolLink*) { AccTreeClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("مطابقات", [this](TToolLink*) { AccProcsClick(); }, Int64(0), browsing);
    if (IsAllow("EditElmGroups"))
        (void)RegisterToolLink("المجموعات", [this](TToolLink*) { ElmGroupsClick(); }, Int64(0), browsing);
    if (IsAllow("EditSubAccounts"))
        (void)RegisterToolLink("الحسابات الثانويه", [this](TToolLink*) { SubAccountsClick(); }, Int64(0), browsing);
    if (IsAllow("EditMemberships"))
        (void)RegisterToolLink("العضويات", [this](TToolLink*) { MembershipsClick(); }, Int64(0), browsing);
    if (IsAllow("ImportAccounts"))
        (void)RegisterToolLink("استيراد", [this](TToolLink*) { ImportAccountsClick(); }, Int64(0), browsing);
    if (IsAllow("ImportContacts"))
        (void)RegisterToolLink("استيراد جهات اتصال", [this](TToolLink*) { ImportContactClick(); }, Int64(0),
                               browsing);
    if (IsAllow("UseArchives"))
        (void)RegisterToolLink("الارشيف", [this](TToolLink*) { ArchiveClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("العمليات", [this](TToolLink*) { ViewDBLogs(); }, Int64(0), browsing);
    (void)RegisterToolLink("حركه حساب", [this](TToolLink*) { AccMovesClick(); }, Int64(0), browsing);
    if (IsAllow("ElmLocation"))
        (void)RegisterToolLink("الموقع", [this](TToolLink*) { EditElmLocationClick(); }, Int64(0), browsing);
    (void)RegisterToolLabel("مرفقات");
    if (IsAllow("Attachments"))
        (void)RegisterToolLink("المرفقات", [this](TToolLink*) { ManageElmAttachments(nullptr); }, Int64(0), browsing);
    if (IsAllow("ImportAttachments"))
        (void)RegisterToolLink("استيراد المرفقات", [this](TToolLink*) { ImportElmAttachments(nullptr); }, Int64(0),
                               browsing);
}
