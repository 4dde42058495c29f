// The core's look-up edits, the multi-select edit, the data-aware edits and
// boxes under the grant rule, and the look-up columns' editors.
//
// What the user types reaches SQL only as bound parameters; the filters'
// configuration values (GUIDs, table names, id arrays the program made) are
// written through the dialect's quoting.

#include "core/screens/vqeDBCtrls.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

using prmLangs::_;

namespace {

// Builds the SQL behind the look-up edits and fills the combo boxes, narrowing some of them by the
// logged-in user. The look-up classes name their table and fields in the constructor; their
// DoGatherSQL then calls the base's and adds joins and filters to the same TSQLGather. The
// elements edit also rebuilds the search and find statements: it clears the gather, runs GatherSQL
// again and puts its own conditions on top. The multi-select edit passes its ids to a registered
// list routine and takes the chosen rows back.
const TUserItem* LoginUser() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->GetLoginUser() : nullptr;
}

// False both for an administrator and when nobody is logged in, so a false result is no proof of
// administrator rights.
bool IsNonAdmin() {
    const TUserItem* user = LoginUser();
    return user != nullptr && !user->IsAdmin;
}

} // namespace

// ---------------------------------------------------------------- TvqeLookupEdit

Integer TvqeLookupEdit::CompleteInterval() {
    // A missing option gives 0. The option is looked up on each call, so nothing is cached here.
    TprmCustomOption* option = prmEngines::OptionManager()->GetOption("uoptCompleteInterval");
    return option != nullptr ? option->AsInteger() : 0;
}

void TvqeLookupEdit::DoLoadSecurity(TPrivileges* vPrivileges) {
    TvqPGLookupEdit::DoLoadSecurity(vPrivileges);
    // Comes after the base's own security loading, so that the grant for SecurityName() is applied
    // on top of it.
    vqeDBCtrls::ApplyGrant(*this, SecurityName());
}

// Fills the menu holder with the chain's entries, then the clipboard actions. Returns false when
// the edit has no chain or the seed list reports none, and MouseDown then leaves the click to the
// base class. The handlers capture this edit, so it must still exist when an entry is clicked.
bool TvqeLookupEdit::BuildChainMenu() {
    const std::string chain = ChainGuid();
    if (chain.empty()) return false;
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The holder is shared, so entries of an earlier menu must go first. This stands after the
    // guid check: an edit without a chain leaves the holder as it was.
    holder->Clear();
    if (!prmEngines::SeedList()->BuildChainMenu(chain, [this](TObject* Sender) { ChainClick(Sender); })) return false;
    holder->AddMenuItem("-", "");
    holder->AddMenuItem(_("msgCut"), [this](TObject*) { CutToClipboard(); }, "", "", false, 0, 0);
    holder->AddMenuItem(
        _("msgCopy"), [this](TObject*) { QGuiApplication::clipboard()->setText(QString::fromStdString(SelText())); },
        "", "", false, 0, 0);
    holder->AddMenuItem(_("msgPaste"), [this](TObject*) { PasteFromClipboard(); }, "", "", false, 0, 0);
    holder->AddMenuItem(
        _("msgDelete"),
        [this](TObject*) {
            const std::string text = Text();
            const Integer start = SelStart();
            const Integer length = SelLength();
            if (length <= 0) return;
            // The selection's offsets are applied to UTF-16 units, since in UTF-8 an Arabic letter
            // takes two bytes and the cut would fall in the wrong place. With "abcdef", start 1
            // and length 2, the parts "a" and "def" are joined to "adef".
            const std::u16string wide = rtl::Utf8ToUtf16(text);
            SetText(rtl::Utf16ToUtf8(wide.substr(0, size_t(start)) + wide.substr(size_t(start + length))));
            // Must follow SetText: the position belongs to the shortened text, where the removed
            // part began.
            SetSelStart(start);
        },
        "", "", false, 0, 0);
    return true;
}

void TvqeLookupEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The menu is rebuilt at each right click. Only a click that got a menu stops here; the others
    // reach the base class.
    if (Button == mbRight && BuildChainMenu()) {
        prmEngines::MenuHolder()->Popup(this, X, Y);
        return;
    }
    TvqPGLookupEdit::MouseDown(Button, Shift, X, Y);
}

void TvqeLookupEdit::ChainClick(TObject* Sender) {
    // Guid, data and text are read at the click and not when the menu was built, so the chain item
    // gets the edit's present value.
    vqeDBCtrls::RunChainItem(Sender, vqeDBCtrls::ChainParams(ChainGuid(), Data(), Text()));
}

// ---------------------------------------------------------------- TvqeElementsEdit

TvqeElementsEdit::TvqeElementsEdit() {
    SetTableName("Elements");
    KeyField = "ElmID";
    NameField = "ElmName";
    CodeField = "ElmCode";
    BarcodeField = "ElmBarcode";
    ParentField = "ElmParent";
    IsBookField = "ElmIsBook";
}

// Returns the tree as a PostgreSQL array literal. An empty answer becomes {-1}, which can still be
// cast to integer[], as an empty string could not. As long as no key is -1, a ParentID filter then
// finds nothing and an Element filter excludes nothing.
std::string TvqeElementsEdit::SubTree(Integer vID) {
    TvqeSession* session = vqeSession();
    const std::string tree = session != nullptr ? session->LookupElmTree(vID) : std::string();
    return tree.empty() || tree == "{}" ? std::string("{-1}") : tree;
}

void TvqeElementsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    vGather.RegisterField(TSQLName("ElmdPntName"), false, TSQLName("PrntName"));
    // A left join keeps the elements that have no row in the view. It stands before the
    // ReadingData check, so reading a stored value has the join too.
    vGather.RegisterJoin("left join \"viewElmdData\" on \"ElmdID\" = %s", {vGather.DBName(TSQLName(KeyField))});
    // While a stored value is read the filters below stay out, so an element that no longer passes
    // them, say one made inactive since, can still be shown.
    if (ReadingData()) return;
    const TSQLText key = vGather.DBName(TSQLName(KeyField));
    // Zero or an empty string switches off the setting it belongs to, here and below. The inner
    // join keeps just the elements listed in the group's EmgItems.
    if (GroupID != 0)
        vGather.RegisterJoin("inner join \"ElmGroups\" on \"EmgID\" = %d and %s = any(\"EmgItems\")", {GroupID, key});
    if (!ElmClass.empty()) vGather.FilterStr(TSQLName("ElmClassName"), ElmClass);
    // Takes the tree of Element out of the list; ParentID below does the reverse and keeps nothing
    // but its tree.
    if (Element != 0)
        vGather.FilterCustom("not (%s = any(%s::integer[]))", {key, prmSQL::SQLStr(SubTree(Element))});
    if (ParentID != 0) vGather.FilterCustom("%s = any(%s::integer[])", {key, prmSQL::SQLStr(SubTree(ParentID))});
    // A null flag counts as active. Without coalesce, "not null" would be null and the row would
    // drop out.
    if (HideInactive) vGather.FilterCustom("not coalesce(%s, false)", {vGather.DBName(TSQLName("ElmInactive"))});
}

// Makes each typed word a condition of its own, joined by "and", so the order of the words does
// not matter. For "red 40" a row must match "red" and also "40", each either as the whole barcode
// or as a part of ElmdData.
void TvqeElementsEdit::DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                                   TSQLGather& vGather) {
    TvqeLookupEdit::DoUpdateSQL(vText, vOffset, vCount, vDroopy, vGather);
    // From scratch: the helper's own text condition goes.
    vGather.Clear();
    // Clear dropped the fields, joins and filters along with the text condition, so they are
    // gathered again before the words are added.
    GatherSQL(vGather);
    const std::vector<std::string> words = prmDBSQLHelper::SplitWords(vText);
    const TSQLText barcode = vGather.DBName(TSQLName(BarcodeField));
    std::string wordParams;
    for (size_t i = 0; i < words.size(); ++i) {
        // Each word is bound twice: as typed for comparing the barcode, and escaped for "like", so
        // that a typed wildcard is searched for as a plain character.
        const std::string word = "Word" + std::to_string(i + 1);
        const std::string like = "Like" + std::to_string(i + 1);
        DBSQLHelper().AddParam(word, words[i]);
        DBSQLHelper().AddParam(like, prmDBSQLHelper::EscapeLike(words[i]));
        vGather.FilterCustom("(%s = %s or \"ElmdData\" like '%%' || fnlower(%s) || '%%'%s)",
                             {barcode, TSQLText::Trusted("?" + word), TSQLText::Trusted("?" + like),
                              prmDBSQLHelper::EscapeClause(vGather)},
                             "and");
        // Two words give "?Word1, ?Word2". The text holds generated parameter names, never what
        // was typed.
        wordParams += (i ? ", ?" : "?") + word;
    }
    // Without words there is nothing to score. The score is registered before the name below, so
    // the name orders just the rows of equal score.
    if (!words.empty())
        vGather.RegisterOrder("fnMatchScore(array[%s, %s, %s]::text[], array[%s]::text[])",
                              {barcode, vGather.DBName(TSQLName(CodeField)), vGather.DBName(TSQLName(NameField)),
                               TSQLText::Trusted(wordParams)},
                              false);
    // The helper appends its order by name after a browse page only.
    if (vDroopy) vGather.RegisterOrder(TSQLName(NameField), false);
}

void TvqeElementsEdit::DoUpdateFindSQL(const std::string& vField, TSQLGather& vGather) {
    TvqeLookupEdit::DoUpdateFindSQL(vField, vGather);
    vGather.Clear();
    GatherSQL(vGather);
    vGather.RegisterOrder(TSQLName(vField));
    // Two rows are enough to tell a single match from an ambiguous one.
    vGather.RegisterLimit(2);
    const TSQLText field = vGather.DBName(TSQLName(vField));
    // An exact find compares the field as it is stored. Otherwise the value is a prefix and both
    // sides pass through fnLower: "ab" finds "abc" but not "cab". The parameter Value is named
    // here, not added.
    if (ExactFind)
        vGather.FilterCustom("%s = ?Value", {field}, "and");
    else
        vGather.FilterCustom("fnLower(%s) like fnLower((?Value||'%%'))%s", {field, prmDBSQLHelper::EscapeClause(vGather)},
                             "and");
}

// ---------------------------------------------------------------- the table members

TvqeDepartmentsEdit::TvqeDepartmentsEdit() {
    // Replaces just the table name; the field names stay those the elements constructor has
    // already set.
    SetTableName("Departments");
}

void TvqeDepartmentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeElementsEdit::DoGatherSQL(vGather);
    const TUserItem* user = LoginUser();
    // A Departments of 0 adds no restriction. The alias dg keeps this use of ElmGroups apart from
    // the one the base joins for GroupID.
    if (user != nullptr && !user->IsAdmin && user->Departments != 0)
        vGather.RegisterJoin("inner join \"ElmGroups\" dg on dg.\"EmgID\" = %d and %s = any(dg.\"EmgItems\")",
                             {user->Departments, vGather.DBName(TSQLName("ElmID"))});
}

TvqeUsersEdit::TvqeUsersEdit() {
    SetTableName("viewUsers");
    KeyField = "ElmID";
    NameField = "UsrDisplayName";
    ParentField = "UsrCategory";
    // Users and categories come from the same view and this flag tells them apart; the category
    // edit keeps just the flagged rows.
    IsBookField = "UsrIsCategory";
    MatchFunction = "fnLower";
}

void TvqeUserCategoryEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeUsersEdit::DoGatherSQL(vGather);
    vGather.FilterBool(TSQLName("UsrIsCategory"), true, "and");
}

TvqeMunimentsEdit::TvqeMunimentsEdit() {
    SetTableName("Muniments");
    KeyField = "MunID";
    NameField = "MunName";
}

void TvqeMunimentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (ReadingData()) return;
    const std::string guids = rtl::Trim(MunGuids);
    if (!guids.empty()) {
        // The list may come with or without braces: "a,b" becomes "{a,b}", and "{a,b}" is taken as
        // it is.
        const std::string array = guids.front() == '{' ? guids : "{" + guids + "}";
        vGather.FilterCustom("%s = any(%s::text[])", {vGather.DBName(TSQLName("MunGuid")), prmSQL::SQLStr(array)});
    }
    // IsNonAdmin is true only with a session and a user, which is why vqeSession() can be used
    // below without a null check.
    if (IsNonAdmin())
        vGather.FilterCustom("%s = any(%s::integer[])",
                             {vGather.DBName(TSQLName("MunID")), prmSQL::SQLStr(vqeSession()->AcceptedIDs())});
}

TvqeParsersEdit::TvqeParsersEdit() {
    SetTableName("Parsers");
    KeyField = "PrsID";
    NameField = "PrsName";
}

void TvqeParsersEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    // A Classing of 0 lists the parsers of every class.
    if (Classing != 0) vGather.FilterNumber(TSQLName("PrsClassing"), Int64(Classing), "=", "and");
}

TvqeModelsEdit::TvqeModelsEdit() {
    SetTableName("Models");
    KeyField = "MdlID";
    NameField = "MdlName";
}

void TvqeModelsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (!MdlGuid.empty()) vGather.FilterStr(TSQLName("MdlGuid"), MdlGuid);
}

TvqeElmGroupsEdit::TvqeElmGroupsEdit() {
    SetTableName("ElmGroups");
    KeyField = "EmgID";
    NameField = "EmgName";
}

void TvqeElmGroupsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (!EmgTable.empty()) vGather.FilterStr(TSQLName("EmgTable"), EmgTable);
}

TvqeAttachmentsEdit::TvqeAttachmentsEdit() {
    SetTableName("viewAttachments");
    KeyField = "AttID";
    NameField = "AttDisplayName";
}

void TvqeAttachmentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (!AttGuid.empty()) vGather.FilterStr(TSQLName("AttGuid"), AttGuid);
    // Added whatever the value, unlike the guid: with an AttRefID of 0 just the rows holding 0 are
    // found.
    vGather.FilterNumber(TSQLName("AttRefID"), AttRefID, "=", "and");
}

void TvqeImageAttachmentsEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeAttachmentsEdit::DoGatherSQL(vGather);
    vGather.FilterBool(TSQLName("AttIsImage"), true, "and");
}

TvqeRepExtEdit::TvqeRepExtEdit() {
    SetTableName("viewReports");
    KeyField = "RepID";
    // The text shown is the extension; the report itself is chosen by name in DoGatherSQL.
    NameField = "RepExt";
}

void TvqeRepExtEdit::DoGatherSQL(TSQLGather& vGather) {
    TvqeLookupEdit::DoGatherSQL(vGather);
    if (!ReportName.empty()) vGather.FilterStr(TSQLName("RepName"), ReportName);
}

// ---------------------------------------------------------------- TvqeMultiEdit

namespace vqeDBCtrls {

// The slot for the routine that shows the selection list. As a local static it exists from the
// first call on, so it can be set during program start. It is empty until then.
TSelectListProc& SelectListEntry() {
    static TSelectListProc entry;
    return entry;
}

// Items named A and B give ["A", "B"]; an empty choice gives an empty text, not "[]".
std::string MultiEditText(const std::vector<TSelectedItem>& vItems) {
    if (vItems.empty()) return {};
    std::string text = "[";
    for (size_t i = 0; i < vItems.size(); ++i)
        text += (i ? ", \"" : "\"") + vItems[i].Name + "\"";
    return text + "]";
}

} // namespace vqeDBCtrls

TvqeMultiEdit::TvqeMultiEdit() {
    // The text is just a picture of IDList. Typing into it would part the two.
    SetReadOnly(true);
    SetButtonStyle(ebsEllipsis);
}

void TvqeMultiEdit::DoButtonClick() {
    TvqPGLookupEdit::DoButtonClick();
    TvqeSelectDataInfo info = DoGetSelectInfo();
    info.MultiSelect = true;
    if (info.TableName.empty()) return;
    std::vector<std::string> ids;
    for (Integer i = 0; i < IDList().Count(); ++i)
        ids.push_back(std::to_string(IDList()[i]));
    info.DataString = ids.empty() ? std::string("{}") : vqeDBCtrls::ArrayText(ids);
    const vqeDBCtrls::TSelectListProc& entry = vqeDBCtrls::SelectListEntry();
    std::vector<vqeDBCtrls::TSelectedItem> chosen;
    // Stands before IDList is cleared: without a routine, or when it returns false, the ids and
    // the text stay as they were.
    if (!entry || !entry(info, chosen)) return;
    IDList().Clear();
    for (const vqeDBCtrls::TSelectedItem& item : chosen)
        IDList().Add(Integer(item.ID));
    SetText(vqeDBCtrls::MultiEditText(chosen));
}

// ---------------------------------------------------------------- data-aware edits and boxes

void TvqeDBDateEdit::LoadServerDate() {
    // The date comes from the session; without one the edit keeps its value.
    if (TvqeSession* session = vqeSession()) SetAsDate(session->ServerDate());
}

void TvqeDBTimeEdit::LoadServerDate() {
    if (TvqeSession* session = vqeSession()) SetAsTime(session->ServerDatetime());
}

void TEinvDomainsBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    // The blank item lets the user choose no domain.
    Items()->Add("", "");
    for (const char* domain : {"GUI", "VqePoses"})
        Items()->Add(domain, domain);
}

void TEinvAgentsBox::DoCreateRuntimeItems() {
    TprmDBNameComboBox::DoCreateRuntimeItems();
    Items()->Add("", "");
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    // Without a transaction the box offers just the blank item.
    if (transaction == nullptr) return;
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
            "select \"EnvgUUID\", \"EnvgName\" from \"EinvAgents\" order by \"EnvgCreateDate\"");
        // Execute's result tells whether there is a first row, so Next is called only after a row
        // has been added. The name is the caption and the UUID the value.
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next())
            Items()->Add(kvFields::ReadAsString(command->Field("EnvgName")),
                         kvFields::ReadAsString(command->Field("EnvgUUID")));
    });
}

void TvqeLockFilterBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    // The tags 0, 1 and -1 are the numbers JurLockFilterName words the same way, so the two must
    // change together.
    Items()->Add(_("الكل"), "jurLockAll", 0);
    Items()->Add(_("مثبت"), "jurLocked", 1);
    Items()->Add(_("غير مثبت"), "jurUnLocked", -1);
}

void TvqeLevelsBox::DoCreateRuntimeItems() {
    TvqeDBComboBox::DoCreateRuntimeItems();
    struct TLevel {
        std::string Name;
        Int64 ID = 0;
        Integer Number = 0;
    };
    std::vector<TLevel> levels;
    // Number -1 sorts this entry before levels numbered from 0 up, and its ID 0 is what WriteData
    // turns into null.
    levels.push_back(TLevel{_("غير محدد"), 0, -1});
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    const TUserItem* user = LoginUser();
    if (transaction != nullptr) {
        TKeyArray array;
        vqClasses::FillKeyArray(transaction, "Levels", "LvlID", "LvlName", array, {}, "LvlNumber");
        // The index in the array is the level's ID, so slot 0 is passed over and IDs without a row
        // are skipped.
        for (Integer id = 1; id < Integer(array.size()); ++id) {
            const TKeyRec& level = array[size_t(id)];
            if (!TKeyArrayHelper::IsExists(array, id)) continue;
            // Tag holds LvlNumber: a user of level 3 is offered the levels up to 3. An
            // administrator gets them all.
            if (user == nullptr || user->IsAdmin || user->LevelNumber >= level.Tag)
                levels.push_back({level.Name, id, level.Tag});
        }
    }
    // A stable sort leaves levels of equal number in the order of their IDs.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const TLevel& a, const TLevel& b) { return a.Number < b.Number; });
    for (const TLevel& level : levels)
        Items()->Add(level.Name, "", level.ID);
}

void TvqeLevelsBox::WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* vParam,
                              TkvcSQLTransaction* /*vTransaction*/) {
    if (vParam == nullptr) return;
    const Int64 tag = SelectedTag64();
    // The listed levels start at ID 1, so 0 can only mean that no level is chosen, and the column
    // gets null.
    if (tag == 0)
        vParam->Clear();
    else
        vParam->SetAsInt64(tag);
}
