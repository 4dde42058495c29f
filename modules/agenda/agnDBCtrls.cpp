// The agenda's look-up edits, boxes, the contacts' filter, the HTML view
// placeholders and the appointment view.

#include "modules/agenda/agnDBCtrls.h"
#include "modules/agenda/agnElements.h"

#include "core/session/vqeSessions.h"

#include "framework/controls/prmCtrls.h"
#include "framework/database/prmDB.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/sql/prmSQL.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

using prmLangs::_;

namespace agnDBCtrls {

TEditAppointmentProc& EditAppointmentEntry() {
    // Made at the first call, so a unit may install its function even while static objects are
    // still being set up. The reference returned is the one stored function: assigning to it
    // installs, and DoEdit reads the same object.
    static TEditAppointmentProc entry;
    return entry;
}

} // namespace agnDBCtrls

namespace {

// The logged-in user of the ERP session; nullptr without one.
const TUserItem* AgnDBCtrlsLoginUser() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->LoginUser() : nullptr;
}

bool AgnDBCtrlsIsAdmin() {
    const TUserItem* user = AgnDBCtrlsLoginUser();
    // Without a session or a user the answer is false, so the user edits then narrow their choice
    // rather than offer everyone.
    return user != nullptr && user->IsAdmin;
}

Integer AgnDBCtrlsUserID() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->UserID() : 0;
}

// A user without the admin flag: only the users the link table ties him to.
void AgnDBCtrlsLinkedUsers(TSQLGather& vGather, const TSQLText& vLinkSQL) {
    // For an administrator the statement stays as the inherited step left it.
    if (AgnDBCtrlsIsAdmin()) return;
    // The link statement must hold exactly one %d, which takes the logged-in user's id (0 without
    // a session).
    vGather.FilterCustom(vLinkSQL, {AgnDBCtrlsUserID()}, "and");
}

// Registered once, when the library is loaded: the contacts' descriptor filter.
struct TagnDBCtrlsRegistrar {
    TagnDBCtrlsRegistrar() { prmSQL::RegisterSQLFilters<TagnCntDscFilter>(); }
} agnDBCtrlsRegistrar;

} // namespace

// ---------------------------------------------------------------- look-up edits of one table

TagnEmailAccountsEdit::TagnEmailAccountsEdit() {
    SetTableName("EmailAccounts");
    KeyField = "ElaID";
    NameField = "ElaName";
    CodeField = "ElaEmail";
}

TagnCtsEmailsEdit::TagnCtsEmailsEdit() {
    SetTableName("viewCtsEmails");
    KeyField = "CmlID";
    NameField = "CmlName";
    CodeField = "CmlCode";
}

std::string TagnCtsEmailsEdit::EmailPart() const {
    const std::string code = GetCodePart();
    return code.empty() ? Text() : code;
}

TagnCtsPhonesEdit::TagnCtsPhonesEdit() {
    SetTableName("viewCtsPhones");
    KeyField = "CpnID";
    NameField = "CpnName";
    CodeField = "CpnCode";
}

std::string TagnCtsPhonesEdit::NumberPart() const {
    const std::string code = GetCodePart();
    return code.empty() ? Text() : code;
}

TagnHTMLTemplatesEdit::TagnHTMLTemplatesEdit() {
    SetTableName("HTMLTemplates");
    KeyField = "HtplID";
    NameField = "HtplName";
}

void TagnHTMLTemplatesEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqrLookupEdit::DoGatherSQL(vGather);
    // With HtplClass 0 this adds no condition. The derived edits rely on that: their own fixed
    // class is then the only one asked for.
    vGather.FilterData(TSQLName("HtplClass"), HtplClass);
}

void TapptTEXTTemplatesEdit::DoGatherSQL(TSQLGather& vGather) {
    TagnHTMLTemplatesEdit::DoGatherSQL(vGather);
    vGather.FilterCustom("%s = %d", {vGather.DBName(TSQLName("HtplClass")), 15}, "and");
}

void TcrmTEXTTemplatesEdit::DoGatherSQL(TSQLGather& vGather) {
    TagnHTMLTemplatesEdit::DoGatherSQL(vGather);
    // This comes on top of the inherited class condition. HtplClass 0 or 17 gives the templates of
    // class 17; with 15 the two conditions contradict each other and no row is left.
    vGather.FilterCustom("%s = %d", {vGather.DBName(TSQLName("HtplClass")), 17}, "and");
}

TagnTskStatesEdit::TagnTskStatesEdit() {
    SetTableName("TskStates");
    KeyField = "TksID";
    NameField = "TksName";
}

TagnTasksEdit::TagnTasksEdit() {
    SetTableName("Tasks");
    KeyField = "TskID";
    NameField = "TskCaption";
}

TagnApptTypesEdit::TagnApptTypesEdit() {
    SetTableName("ApptTypes");
    KeyField = "AptyID";
    NameField = "AptyName";
}

TagnApptStatesEdit::TagnApptStatesEdit() {
    SetTableName("ApptStates");
    KeyField = "AptsID";
    NameField = "AptsName";
}

TagnAppointmentsEdit::TagnAppointmentsEdit() {
    SetTableName("Appointments");
    KeyField = "ApptID";
    NameField = "ApptName";
}

TagnWokKindsEdit::TagnWokKindsEdit() {
    SetTableName("WokKinds");
    KeyField = "WkkID";
    NameField = "WkkName";
}

TagnSublKindsEdit::TagnSublKindsEdit() {
    SetTableName("SublKinds");
    KeyField = "SlknID";
    NameField = "SlknName";
}

TqueTerminalsEdit::TqueTerminalsEdit() {
    SetTableName("QueTerminals");
    KeyField = "QetID";
    NameField = "QetName";
}

TqueItemsEdit::TqueItemsEdit() {
    SetTableName("QueItems");
    KeyField = "QtmID";
    NameField = "QtmName";
}

TagnCRMKGroupsEdit::TagnCRMKGroupsEdit() {
    SetTableName("CrmkGroups");
    KeyField = "CmkgID";
    NameField = "CmkgName";
}

void TagnCRMKGroupsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // A state group is told from a mark group by one flag, so the two choices are exact opposites;
    // any other Leach leaves the statement unfiltered.
    if (Leach() == lchParents)
        vGather.FilterBool(TSQLName("CmkgIsState"), true, "and");
    else if (Leach() == lchChilds)
        vGather.FilterBool(TSQLName("CmkgIsState"), false, "and");
}

TagnCRMMarksEdit::TagnCRMMarksEdit() {
    SetTableName("CrmMarks");
    KeyField = "CrmkID";
    NameField = "CrmkName";
    FCRMMarksLeach = cmlAll;
}

void TagnCRMMarksEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // The flag says "is a state", so the plain marks are the rows where it is false; cmlAll adds
    // no condition.
    if (FCRMMarksLeach == cmlMarks)
        vGather.FilterBool(TSQLName("CrmkIsState"), false, "and");
    else if (FCRMMarksLeach == cmlStates)
        vGather.FilterBool(TSQLName("CrmkIsState"), true, "and");
}

TagnCRMDataEdit::TagnCRMDataEdit() {
    SetTableName("viewCrmData");
    KeyField = "CrmdID";
    NameField = "CrmdText";
}

TagnCRMUsersEdit::TagnCRMUsersEdit() {
    SetTableName("CrmUsers");
    KeyField = "CrmuID";
    NameField = "CrmuName";
}

// ---------------------------------------------------------------- element edits

TagnContactsEdit::TagnContactsEdit() { SetTableName("viewIsContacts"); }

void TagnContactsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    // The department limit comes from the session and is applied to the element's own department
    // column; without a session this step is left out.
    if (TvqeSession* session = vqeSession(); session != nullptr)
        session->FilterDepartments(vGather, TSQLName("ElmDepartment"));
}

std::string TagnContactsEdit::DoGetAddNewGuid() {
    TvqeSession* session = vqeSession();
    // An empty answer means that no add-new is offered. The look-up kind and the session are
    // tested first, since the rights below can only be asked of a session.
    if (Leach() != lchChilds || session == nullptr) return {};
    if (!session->IsAllow(std::string(agnDBCtrls::ContactsCardSeed)) ||
        !session->IsAllow(std::string(agnDBCtrls::ContactsCardInsert)))
        return {};
    return agnDBCtrls::AddNewContactGuid;
}

void TagnSupportContactsEdit::DoGatherSQL(TSQLGather& vGather) {
    TagnContactsEdit::DoGatherSQL(vGather);
    // The inner join does the filtering: a contact without a matching row in the view drops out.
    // SublKind 0 is not "any kind" here, unlike HtplClass 0; it is compared like every other
    // number.
    vGather.RegisterJoin("inner join \"viewContactActiveSubl\" on \"SublContact\" = \"ElmID\" and \"SublKind\" = %d",
                         {SublKind});
}

TagnAccountsEdit::TagnAccountsEdit() { SetTableName("Accounts"); }

void TagnAccountsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    if (TvqeSession* session = vqeSession(); session != nullptr)
        session->FilterDepartments(vGather, TSQLName("ElmDepartment"));
}

TagnSubAccountsEdit::TagnSubAccountsEdit() { SetTableName("SubAccounts"); }

TagnDealersEdit::TagnDealersEdit() { SetTableName("viewAccDealers"); }

// ---------------------------------------------------------------- user edits

void TagnTskUsersEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeUsersEdit::DoGatherSQL(vGather);
    // For user 7 with rows linking him to 3 and 9, the edit offers users 3 and 9. He is offered
    // himself only when a row links him to himself.
    AgnDBCtrlsLinkedUsers(vGather, "\"ElmID\" in (select \"TkuLink\" from \"TskUsers\" where \"TkuUser\" = %d)");
}

void TagnApptUsersEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeUsersEdit::DoGatherSQL(vGather);
    // The same narrowing by the appointments' own link table, so a user's links for tasks have no
    // effect here.
    AgnDBCtrlsLinkedUsers(vGather, "\"ElmID\" in (select \"AptuLink\" from \"ApptUsers\" where \"AptuUser\" = %d)");
}

void TagnCrmuLinksEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeUsersEdit::DoGatherSQL(vGather);
    const Integer user = AgnDBCtrlsUserID();
    // A left join, so that the users stay in the result when the view has no row for this set and
    // user. The user column is compared as jsonb, hence to_jsonb around the number. With set 4 and
    // user 7 the condition reads "ID" = 4 and "CrmuUser" = to_jsonb(7).
    vGather.RegisterJoin("left join \"viewCrmuData\" on  \"ID\" = %d and \"CrmuUser\" = to_jsonb(%d)", {FCrmUsers, user});
    // When the join found no row, "CrmuGroupItems" is null and the second test is not true for
    // anyone, which leaves the first: the logged-in user himself.
    vGather.FilterCustom("(\"ElmID\" = %d) or (\"ElmID\" = any(\"CrmuGroupItems\"))", {user}, "and");
}

void TagnCrmuLinksEdit::SetCrmUsers(Integer Value) {
    FCrmUsers = Value;
    if (Value != 0) return;
    // A user already held by the edit is kept; only an empty edit is filled, and only when
    // somebody is logged in. The edit is disabled in either case.
    if (GetData() == 0)
        if (const TUserItem* user = AgnDBCtrlsLoginUser(); user != nullptr) SetInfo(user->Name, AgnDBCtrlsUserID());
    SetEnabled(false);
}

// ---------------------------------------------------------------- other controls

void TagnBillsMunListBox::DoGatherSQL(TSQLGather& vGather) {
    // The condition added below reads the flag as text in lower case, so "True", "true" and "1"
    // all count. A kind without the option gives null, which coalesce turns into false, and is
    // left out.
    TMunimentsListBox::DoGatherSQL(vGather);
    // The kinds' options live in the kind's data: the flag "MnoIsAgn" there.
    vGather.FilterCustom("\"MunID\" in (select m.\"MunID\" from \"Muniments\" m where "
                         "coalesce(lower(m.\"MunData\"->'Options'->>'MnoIsAgn') in ('true', '1'), false))",
                         "and");
}

TagnCRMMarkIconsBox::TagnCRMMarkIconsBox() { SetFieldText("CrmkIcon"); }

void TagnCRMMarkIconsBox::DoCreateRuntimeItems() {
    TvqeDBNameComboBox::DoCreateRuntimeItems();
    TprmAppResources* resources = prmEngines::AppRes();
    // Without the application's resources the box has no images and ends up with the first entry
    // alone.
    SetImages(resources != nullptr ? resources->Icons16() : nullptr);
    Items()->Add(_(agnDBCtrls::NotSpecifiedCaption), "", 0, nullptr, -1);
    if (resources == nullptr) return;
    // Only the caption is translated. The item's name stays the icon's own name, so what is stored
    // does not depend on the language.
    for (const auto& [name, index] : resources->IconNames())
        Items()->Add(_(name), name, 0, nullptr, resources->FindIconIndex(name, {}));
    (void)0;
}

void TagnCntDscFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    // The inherited step goes first, so that the id and name set here are the ones that remain.
    TvqeCustomDscFilter::DoInitSQLFilterData(Data);
    Data.FilterID = agnDBCtrls::CntDscFilterID;
    Data.FilterName = "Contacts";
}

void TagnCntDscFilter::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeCustomDscFilter::DoEnumDscGuids(Guids);
    // Added to whatever the inherited step has listed, not put in its place.
    Guids.push_back(agnClasses::DscContactsGuid);
}

std::unique_ptr<TvqeCustomDscFilter> TagnCntDscFilter::NewItem() const {
    return rtl::New<TagnCntDscFilter>();
}

void TagnChromiumWindow::UpdateState(bool vEnable, TColor vColor) { prmCtrls::UpdateState(this, vEnable, vColor); }

void TDBChromium::UpdateState(bool vEnable, TColor vColor) { prmCtrls::UpdateState(this, vEnable, vColor); }

TprmDBForm* TDBChromium::GetParentDBForm() {
    // Climbs from parent to parent and stops at the first data form. A miss is not remembered: a
    // control asked before it sits on a form searches again at the next call.
    if (FParentDBForm == nullptr)
        for (TWinControl* p = Parent(); p != nullptr && FParentDBForm == nullptr; p = p->Parent())
            FParentDBForm = dynamic_cast<TprmDBForm*>(p);
    return FParentDBForm;
}

// ---------------------------------------------------------------- the appointment view

TagnAgendaItems* TagnAgendaItem::AgnItems() const { return dynamic_cast<TagnAgendaItems*>(Items()); }

TvqeForm* TagnAgendaItem::ParentForm() const {
    TagnAgendaItems* items = AgnItems();
    // Each step may fail: the item may have no list of this type, the list no grid of this type,
    // and the form may be of another class. All of these give nullptr, which DoGetCanEdit takes as
    // "not on a core form".
    TagnAgendaGrid* grid = items != nullptr ? items->Grid() : nullptr;
    return grid != nullptr ? dynamic_cast<TvqeForm*>(grid->ParentForm()) : nullptr;
}

void TagnAgendaItem::Load(const TkvcSQLCommand& vCmd) {
    // These helpers read a column of the current row by name. The names must be among the columns
    // agnClasses::GatherApptSQL selects, as both DoReloadItems and DoUpdate build their statement
    // with it.
    const auto text = [&](const char* vName) { return kvFields::ReadAsString(vCmd.Field(vName)); };
    const auto number = [&](const char* vName) { return kvFields::ReadAsInteger(vCmd.Field(vName)); };
    ApptID = kvFields::ReadAsInt64(vCmd.Field("ApptID"));
    // Keeps the low 32 bits only: key 4294967301 becomes 5, the same as key 5. Anything that has
    // to find the appointment must therefore use ApptID.
    SetID(static_cast<Integer>(static_cast<uint32_t>(ApptID)));
    SetName(text("ApptName"));
    const TDateTime from = kvFields::ReadAsDateTime(vCmd.Field("FromDate"));
    // The start serves twice, as the day the item belongs to and as its time from.
    SetDate(from);
    SetFromTime(from);
    SetToTime(kvFields::ReadAsDateTime(vCmd.Field("ToDate")));
    SetColor(ItemColor);
    User = number("ApptUser");
    SesUser = number("SesUser");
    ApptType = number("ApptType");
    State = number("AstmState");
    Contact = number("ApptContact");
    Dealer = number("ApptDealer");
    SubAccount = number("ApptSubAccount");
    UserName = text("UsrName");
    SusrName = text("SesUserName");
    TypeName = text("AptyName");
    StateName = text("AptsName");
    IsFinal = kvFields::ReadAsBoolean(vCmd.Field("AptsIsFinal"));
    ContactName = text("CntName");
    DealerName = text("DlrName");
    SubAccountName = text("SbaName");
}

bool TagnAgendaItem::DoEdit() {
    const agnDBCtrls::TEditAppointmentProc& edit = agnDBCtrls::EditAppointmentEntry();
    // The test for an installed function must come first, since calling an empty std::function
    // throws. A cancelled card answers 0 and so counts as no edit.
    return edit && edit(ApptID) != 0;
}

bool TagnAgendaItem::DoUpdate() {
    TvqeSession* session = vqeSession();
    // An item that was never loaded has ApptID 0 and no row to read again.
    if (session == nullptr || ApptID == 0) return false;
    TSQLGather gather;
    // The same selection as the list's, narrowed to one key, so Load finds the same columns here
    // as in DoReloadItems.
    agnClasses::GatherApptSQL(gather);
    gather.FilterNumber(TSQLName("ApptID"), ApptID);
    const std::string sql = gather.MakeSelectSQL().str();
    bool found = false;
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText(sql);
        // When no row comes back, Load is not called: the item keeps its old values and the caller
        // learns of it through false.
        if (Command.Execute(true) && !Command.Done()) {
            Load(Command);
            found = true;
        }
    });
    return found;
}

void TagnAgendaItem::DoGetTexts(Integer vID, std::string& Text) const {
    // Only the ids this class defines are answered here; the name, the times and the period go to
    // the base through the default branch.
    switch (vID) {
    case TextUser:
        Text = UserName;
        break;
    case TextType:
        Text = TypeName;
        break;
    case TextContact:
        Text = ContactName;
        break;
    case TextDealer:
        Text = DealerName;
        break;
    case TextSubAccount:
        Text = SubAccountName;
        break;
    case TextState:
        Text = StateName;
        break;
    default:
        TAgendaItem::DoGetTexts(vID, Text);
    }
}

void TagnAgendaItem::DoGetIsDone(bool& Done) const {
    TAgendaItem::DoGetIsDone(Done);
    // The state alone decides: the inherited answer is replaced, not combined with it.
    Done = IsFinal;
}

void TagnAgendaItem::DoGetCanEdit(bool& CanEdit) const {
    TAgendaItem::DoGetCanEdit(CanEdit);
    // A refusal by the base is final; the tests below can only take the permission away, never
    // give it.
    if (!CanEdit) return;
    TvqeForm* form = ParentForm();
    // Outside a core form there are no rights to ask for, so the base's consent stands, and the
    // grid's read-only flag is not looked at either.
    if (form == nullptr) return;
    TagnAgendaItems* items = AgnItems();
    TagnAgendaGrid* grid = items != nullptr ? items->Grid() : nullptr;
    CanEdit = grid != nullptr && !grid->ReadOnly() && form->IsAllow("Update");
}

TagnAgendaItems::TagnAgendaItems(TagnAgendaGrid* vGrid) : TAgendaGridItems(vGrid) {}

TagnAgendaGrid* TagnAgendaItems::Grid() const { return dynamic_cast<TagnAgendaGrid*>(TAgendaGridItems::Grid()); }

void TagnAgendaItems::GatherItemsSQL(TSQLGather& vGather,
                                     std::vector<std::pair<std::string, std::string>>& vParams) const {
    agnClasses::GatherApptSQL(vGather);
    // An appointment is chosen by its start, so the range is compared with FromDate and not with
    // ToDate.
    vGather.FilterDateTime(TSQLName("FromDate"), StartDate(), EndDate());
    const TagnAgendaGrid* grid = Grid();
    // Without a grid of this type the date range is the only limit, and no order is set.
    if (grid == nullptr) return;
    // Each property set to 0 leaves its condition out, so a fresh grid shows the appointments of
    // all users, contacts and kinds.
    vGather.FilterData(TSQLName("ApptUser"), grid->User);
    vGather.FilterData(TSQLName("ApptContact"), grid->Contact);
    vGather.FilterData(TSQLName("ApptDealer"), grid->Dealer);
    vGather.FilterData(TSQLName("ApptSubAccount"), grid->SubAccount);
    vGather.FilterData(TSQLName("ApptType"), grid->ApptType);
    vGather.FilterData(TSQLName("AstmState"), grid->ApptState);
    // The text is bound, and the parameter's name here must match the one in the statement. No
    // wildcard is added: "Meeting" finds just that name, "Meet%" every name beginning with "Meet".
    if (!grid->ApptName.empty()) {
        vGather.FilterCustom("\"ApptName\" like ?ApptName", "and");
        vParams.emplace_back("ApptName", grid->ApptName);
    }
    // The null test is needed because in SQL "not" of null is null, which would drop the
    // appointments that have no state.
    if (grid->HideIsFinal) vGather.FilterCustom("(\"AptsIsFinal\" is null or not \"AptsIsFinal\")", "and");
    // By start, then by user; the key comes last so that appointments equal in both keep a fixed
    // order from one reload to the next.
    vGather.RegisterOrder({TSQLName("FromDate"), TSQLName("ApptUser"), TSQLName("ApptID")}, false);
}

void TagnAgendaItems::DoReloadItems() {
    // Cleared before the session is looked up, so that without a transaction the view is empty
    // instead of showing the appointments of an earlier range.
    Clear();
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->GetTransaction() : nullptr;
    if (transaction == nullptr) return;
    TSQLGather gather;
    std::vector<std::pair<std::string, std::string>> params;
    // Fills both the statement and its bound values, so it has to run before the two are put
    // together below.
    GatherItemsSQL(gather, params);
    const TprmLookupStatement statement{gather.MakeSelectSQL(), params};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        // Each row becomes one item of this list. Load reads the command's current row, so it must
        // run before Next moves on; an empty result ends the loop at once.
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
            TAgendaItem::Create<TagnAgendaItem>(this)->Load(*command);
    });
}

Integer TagnAgendaGrid::SelectedState() const {
    // With nothing selected the cast yields nullptr as well, so one test covers both cases.
    const auto* item = dynamic_cast<const TagnAgendaItem*>(SelectedItem());
    return item != nullptr ? item->State : 0;
}

TagnAgendaItems* TagnAgendaGrid::AgnItems() const { return dynamic_cast<TagnAgendaItems*>(Items()); }

void TagnAgendaGrid::Created() {
    TAgendaGrid::Created();
    if (TApplication* application = Application()) SetBiDiMode(application->BiDiMode());
}

void TagnAgendaGrid::DoDateRangeChanged() {
    TAgendaGrid::DoDateRangeChanged();
    // Set after the inherited step and from the items' own range, the same range GatherItemsSQL
    // filters by, so caption and content agree.
    SetCaption(rtl::Format("%s [%s - %s]",
                      {_("agenda->msgAppointments"), Items()->StartDateText(), Items()->EndDateText()}));
    Reload();
}

void TagnAgendaGrid::DoCreateColumns() {
    TAgendaGrid::DoCreateColumns();
    // One entry per column, shown in this order after any the base has made: the text id that
    // DoGetTexts answers, the title's translation key, the width and the colour. A new id needs a
    // branch in DoGetTexts too. The dealer and sub-account texts are answered there but have no
    // column here.
    struct TAgnColumnDef {
        Integer ID;
        const char* Title;
        Integer Width;
        TColor Color;
    } const columns[] = {
        {TAgendaItem::TextName, "agenda->msgName", 280, TColor(0x8B0000)},
        {TagnAgendaItem::TextContact, "agenda->msgContact", 150, clNone},
        {TagnAgendaItem::TextUser, "agenda->msgUser", 80, clNone},
        {TagnAgendaItem::TextType, "agenda->msgType", 80, clNone},
        {TAgendaItem::TextFromTime, "agenda->msgFromTime", 60, TColor(0x32CD32)},
        {TAgendaItem::TextToTime, "agenda->msgToTime", 60, TColor(0xB48246)},
        {TAgendaItem::TextPeriod, "agenda->msgPeriod", 60, clNone},
        {TagnAgendaItem::TextState, "agenda->msgState", 60, TColor(0x0000FF)},
    };
    for (const TAgnColumnDef& c : columns)
        TagnColumn::Create(&Columns(), c.ID, _(c.Title), c.Width, c.Color);
}

std::unique_ptr<TAgendaItems> TagnAgendaGrid::DoCreateItems() { return rtl::New<TagnAgendaItems>(this); }

// ---------------------------------------------------------------- the marks of a mark group

void TagnCmkgItemsGrid::Created() {
    TvqeArrayDBGrid::Created();
    FIsState = false;
    SetAllowMoveRows(true);
    // Left out while the form is being designed.
    if (!ComponentState().Contains(csDesigning)) ClearData();
}

void TagnCmkgItemsGrid::DoInitDBInfo() {
    TvqeArrayDBGrid::DoInitDBInfo();
    // The code column is hidden because DoInitGridData adds each mark with an empty code.
    SetColsHidden({CodeCol()});
    SetDataField("CmkgItems");
}

void TagnCmkgItemsGrid::DoInitGridData() {
    TvqeArrayDBGrid::DoInitGridData();
    // The marks are read once and kept, both kinds together, so switching IsState needs no new
    // query. While the store is empty, for want of a session or of rows, each call tries again;
    // once filled, it does not follow later changes of the table.
    if (FMarks.empty())
        if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
            TSQLGather gather(std::string("CrmMarks"));
            gather.RegisterField(TSQLName(TSQLText::Trusted("*")));
            if (std::unique_ptr<TJSONArray> rows = prmDB::LookupData(*transaction, gather))
                for (Int64 i = 0; i < rows->Count(); ++i)
                    if (const auto* item = dynamic_cast<const TDON_Object*>(rows->Item(i)))
                        FMarks.emplace_back(*item);
        }
    SetActiveRow(-1);
    for (const TManagedParams& mark : FMarks) {
        std::string isState = agnElements::ParamText(mark, "CrmkIsState");
        // A missing or null flag counts as false, which puts the mark among the plain ones. Both
        // cases are sorted out before the text is read as a boolean.
        const bool state = !isState.empty() && isState != "null" && PDataString(&isState).AsBoolean();
        if (state != FIsState) continue;
        std::string id = agnElements::ParamText(mark, "CrmkID");
        // The id is read as 64-bit and is the value that gets ticked and stored; the name is only
        // what the user sees.
        AddItem(PDataString(&id).AsInt64(), "", agnElements::ParamText(mark, "CrmkName"));
    }
}

void TagnCmkgItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    // The command that reads the group travels in the parameters under "_CMD". The parameters, the
    // entry, the object's type and the field may each be absent, and every step passes nullptr on.
    IParamItem* item = vParams ? vParams->ItemOfName("_CMD") : nullptr;
    auto* command = item != nullptr ? dynamic_cast<TkvcSQLCommand*>(item->GetAsObject()) : nullptr;
    const TkvCustomField* field =
        command != nullptr && command->Fields() != nullptr ? command->Fields()->Field("CmkgIsState") : nullptr;
    // Without the field, or with null in it, the plain marks are listed. The kind is set before
    // the inherited read, so that the list already holds the right marks when the group's own are
    // applied to it.
    SetIsState(field != nullptr && !field->GetIsNull() && kvFields::ReadAsBoolean(field));
    TvqeArrayDBGrid::DoReadGrid(vID, vParams);
}

void TagnCmkgItemsGrid::SetIsState(bool Value) {
    // Lives to the end of the method, so that clearing, refilling and ticking fall within one
    // update of the grid.
    const prmGrids::TUpdateScope update(*this);
    // Taken before ClearData, which drops the ticks. FIsState must also change before it, as
    // DoInitGridData selects the marks by that field.
    const std::string ticked = AsTagArray();
    FIsState = Value;
    ClearData();
    // Ticks again what was ticked before, as far as it is still listed: setting the same kind
    // again keeps the ticks.
    SetAsTagArray(ticked);
}
