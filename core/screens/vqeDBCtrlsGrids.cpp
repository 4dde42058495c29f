// The core's grids and trees: the grant rule, chain menus, the check list
// stored as one array field, the element and users trees, the users list box.

#include "core/screens/vqeDBCtrls.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include <algorithm>
#include <optional>

using prmLangs::_;

// ---------------------------------------------------------------- shared rules

namespace vqeDBCtrls {

// Null without a session, otherwise whatever the session returns, so a caller has to test the
// result before reading through it, as LoadUsers does.
TkvcSQLTransaction* SessionTransaction() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->GetTransaction() : nullptr;
}

// Turns one grant into two switches: gsAllow shows and enables the control, gsNone shows it
// disabled, and gsDeny hides it. Both properties are written on each call, so a later grant
// replaces the effect of an earlier one.
void ApplyGrant(TControl& vControl, const std::string& vSecurityName) {
    TvqeSession* session = vqeSession();
    // A control with no security name stands under no grant. It is opened before the session is
    // looked at, so it works without a login too.
    if (vSecurityName.empty()) {
        vControl.SetEnabled(true);
        vControl.SetVisible(true);
        return;
    }
    // With no session a named control counts as denied and is hidden.
    const TGrantSecurity grant = session != nullptr ? session->GetSecurity(vSecurityName) : gsDeny;
    vControl.SetEnabled(grant == gsAllow);
    vControl.SetVisible(grant == gsNone || grant == gsAllow);
}

namespace {

// The rights of the seed vForm stands for: the seed that opened it, else (a
// form opened some other way: a chain, a button, a dialog of another screen)
// the seeds that open its class, one of which the user must be given and be
// allowed vPrivilege on. The session holds only the seeds its user may run,
// so they are looked for in the process's list and then in the session's.
// Nothing when no seed stands behind the form, or no session asks.
std::optional<bool> SeedRightsAllow(const TvqeSession* vSession, TprmForm& vForm, const std::string& vPrivilege) {
    // The form's own seed decides alone: its refusal is final and the search below does not run. A
    // missing session counts as a refusal here.
    if (TSeedItem* seed = vForm.GetSeedItem()) return vSession != nullptr && vSession->IsAllow(seed, vPrivilege);
    if (vSession == nullptr) return std::nullopt;
    // An administrator holds every right, whichever seed the screen stands for.
    const TUserItem* user = vSession->LoginUser();
    if (user != nullptr && user->IsAdmin) return true;
    // Three outcomes: empty until a seed for this class is met, false once one is met, and true at
    // the first one granted. With two seeds for the class and only the second granted, the answer
    // is true.
    std::optional<bool> allowed;
    TSeedItems* capsules = vSession->Capsules();
    for (TSeedItem* seed : *prmEngines::SeedList()) {
        const auto* formSeed = dynamic_cast<const TFormSeed*>(seed);
        if (formSeed == nullptr || !formSeed->FormClass().IsClassOf(vForm)) continue;
        allowed = false;
        // The process's seed only supplies the name; the right is asked on the session's own entry
        // of that name.
        TSeedItem* granted = capsules != nullptr ? capsules->Find(seed->Name()) : nullptr;
        if (granted != nullptr && vSession->IsAllow(granted, vPrivilege)) return true;
    }
    return allowed;
}

} // namespace

// Asks the current session and lets the form through when no seed gives an answer. The overload
// below differs there: it falls back on the user's grant of the privilege itself. Both allow a
// null form.
bool FormIsAllow(TprmForm* vForm, const std::string& vPrivilege) {
    return vForm == nullptr || SeedRightsAllow(vqeSession(), *vForm, vPrivilege).value_or(true);
}

bool FormIsAllow(const TvqeSession* vSession, TprmForm* vForm, const std::string& vPrivilege) {
    if (vForm == nullptr) return true;
    if (const std::optional<bool> allowed = SeedRightsAllow(vSession, *vForm, vPrivilege)) return *allowed;
    // A form no seed stands for asks the user's grant of the privilege itself.
    return vSession != nullptr && vSession->IsAllow(static_cast<const TSeedItem*>(nullptr), vPrivilege);
}

// Packs one record for a seed started from it. The id goes in twice, so a seed can read it under
// the chain's name or as plain "ID": chain "Clients" with id 42 gives Clients=42 and ID=42.
std::shared_ptr<IMiscParams> ChainParams(const std::string& vChain, Int64 vID, const std::string& vText) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // An empty chain name would make a nameless parameter, so only ID and Text are passed then.
    if (!vChain.empty()) params->AddValue(vChain, TValue::From(vID));
    params->AddValue("ID", TValue::From(vID));
    params->AddValue("Text", TValue::From(vText));
    return params;
}

// The seed to run travels in the menu item's TagObject. The result is false when the sender is
// null, is no menu item or carries no seed; otherwise it is what the seed's Execute returns.
bool RunChainItem(TObject* vMenuItem, const std::shared_ptr<IMiscParams>& vParams) {
    auto* item = dynamic_cast<TMenuItem*>(vMenuItem);
    auto* seed = item != nullptr ? dynamic_cast<TSeedItem*>(item->TagObject()) : nullptr;
    if (seed == nullptr) return false;
    return seed->Execute(vParams);
}

// Writes the text that ArrayItems reads: 3 and 7 become "{3,7}". No values give an empty string
// and not "{}", and DoWriteGrid relies on that to store null.
std::string ArrayText(const std::vector<std::string>& vValues) {
    if (vValues.empty()) return {};
    std::string text = "{";
    for (size_t i = 0; i < vValues.size(); ++i)
        text += (i ? "," : "") + vValues[i];
    return text + "}";
}

// Splits array text into trimmed items, dropping empty ones. For {3, "ab" ,,7} the braces go
// first, then the commas cut out 3, "ab", an empty piece and 7, which gives 3, ab and 7. Text
// without braces is read the same way.
std::vector<std::string> ArrayItems(const std::string& vText) {
    std::string body = rtl::Trim(vText);
    if (!body.empty() && body.front() == '{') body.erase(0, 1);
    if (!body.empty() && body.back() == '}') body.pop_back();
    std::vector<std::string> items;
    size_t start = 0;
    // "{}" leaves an empty body and skips the loop. After a trailing comma start equals the size,
    // where substr still works and gives an empty item that is dropped.
    while (start <= body.size() && !body.empty()) {
        const size_t comma = body.find(',', start);
        std::string item = rtl::Trim(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // One pair of quotes comes off after the trimming and before the test for emptiness, so a
        // quoted empty string is dropped as well.
        if (item.size() >= 2 && item.front() == '"' && item.back() == '"') item = item.substr(1, item.size() - 2);
        if (!item.empty()) items.push_back(std::move(item));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

} // namespace vqeDBCtrls

// ---------------------------------------------------------------- TvqeGrid

void TvqeGrid::ShowProperty() {
    // This overload allows a form that no seed stands for, so such a form's grid can show its
    // properties.
    if (!vqeDBCtrls::FormIsAllow(ParentForm(), "Properties")) return;
    TvqDBGrid::ShowProperty();
}

// ---------------------------------------------------------------- TvqeDBGrid

TvqeDBGrid::TvqeDBGrid() {
    SetAllowMoveRows(true);
}

void TvqeDBGrid::ShowProperty() {
    // The flag is set by DoLoadSecurity from the "Properties" right, so the answer is as of the
    // last security load; TvqeGrid asks the form's seeds at each call instead.
    if (!AllowProperties()) return;
    TvqDBGrid::ShowProperty();
}

// DoInitDBInfo runs once the base is done. It is the hook in which a descendant creates its
// columns, as TvqeArrayDBGrid does.
void TvqeDBGrid::InitDBInfo() {
    TvqDBGrid::InitDBInfo();
    DoInitDBInfo();
}

// The grid's own kind comes first; when it is 0, the "Muniment" parameter of the form the grid
// stands on is used. Null without a session or when both are 0.
TCustomMunimentItem* TvqeDBGrid::MunItem() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return nullptr;
    Integer kind = FMuniment;
    if (kind == 0)
        if (TprmDBForm* form = ParentDBForm(); form != nullptr && form->Params() != nullptr)
            kind = prmClasses::ParamAsInteger(form->Params()->ItemOfName("Muniment"));
    return kind != 0 ? session->Muniments().GetMunItem(kind) : nullptr;
}

void TvqeDBGrid::SetMuniment(Integer Value) {
    if (Value == FMuniment) return;
    FMuniment = Value;
    DoMunimentChanged();
    // The colour is set after DoMunimentChanged, so it wins over one set in that hook. A kind with
    // clNone leaves the grid's colour alone. Setting 0 may still find a kind here, through the
    // form's parameter.
    if (TCustomMunimentItem* item = MunItem(); item != nullptr && item->MunData().Color != clNone)
        SetOddColor(item->MunData().Color);
}

// The chain entries depend on the current column. The handler keeps only the grid and asks for the
// current column again at the click, so it holds no column pointer that could have gone stale.
void TvqeDBGrid::BuildGridMenu() {
    TvqDBGrid::BuildGridMenu();
    prmEngines::MenuHolder()->AddMenuItem("-", "");
    TprmCustomColumn* column = CurColumn();
    if (column != nullptr && !column->ChainGuid().empty())
        prmEngines::SeedList()->BuildChainMenu(column->ChainGuid(), [this](TObject* Sender) { ChainClick(Sender); });
}

void TvqeDBGrid::ChainClick(TObject* Sender) {
    TprmCustomColumn* column = CurColumn();
    if (column == nullptr) return;
    // Activation comes before the id and the text are read, so both are taken from the activated
    // row.
    ActivateCurrentRow();
    const Int64 data = column->CurrentData();
    vqeDBCtrls::RunChainItem(Sender, vqeDBCtrls::ChainParams(column->ChainGuid(), data, column->CurrDisplayText()));
}

// Null vPrivileges means that no rights apply: the grid is shown, enabled, and keeps its columns.
// Otherwise the grant is mapped as in ApplyGrant, except that a missing session counts here as
// gsAllow.
void TvqeDBGrid::DoLoadSecurity(TPrivileges* vPrivileges) {
    TvqDBGrid::DoLoadSecurity(vPrivileges);
    TvqeSession* session = vqeSession();
    const TGrantSecurity grant =
        vPrivileges == nullptr || session == nullptr ? gsAllow : session->GetSecurity(SecurityName());
    SetEnabled(vPrivileges == nullptr || grant == gsAllow);
    SetVisible(vPrivileges == nullptr || grant == gsNone || grant == gsAllow);
    std::vector<TprmCustomColumn*> hidden;
    for (Integer i = 0; i < Columns()->Count(); ++i) {
        TprmCustomColumn* column = GetColumn(i);
        if (!column->Visible()) continue;
        // A column is hidden only if the privileges list its virtual name and the session denies
        // it. One that no privilege names keeps its visibility.
        const bool deny = vPrivileges != nullptr && session != nullptr && vPrivileges->Find(VirtualName(i)) &&
                          session->GetSecurity(SecurityName(i)) == gsDeny;
        if (deny) column->SetVisible(false);
    }
    // Called once after the loop, when the set of visible columns is final.
    HitVisibleColumns();
    SetAllowProperties(IsAllow("Properties"));
}

// ---------------------------------------------------------------- TvqeArrayDBGrid

void TvqeArrayDBGrid::DoInitDBInfo() {
    TvqeDBGrid::DoInitDBInfo();
    SetTableName("_Data");
    // Tags are the default content of the stored array. The flag is reset here, so a descendant
    // that stores names has to set it after calling this method.
    FIsNameGrid = false;
    FCheckedCol = CreateDBColumn<TprmSelectColumn>("_Data", "DataChecked", 80);
    FCodeCol = CreateDBColumn<TprmStringColumn>("_Data", "DataCode", 120);
    FNameCol = CreateDBColumn<TprmStringColumn>("_Data", "DataName", 280);
    SetColsReadOnly({FCodeCol, FNameCol}, true);
    SetSolid(true);
    FCheckedCol->SetFooterInfo(true);
}

// A cell that was never created reads as unchecked, and so does every row before the columns
// exist.
bool TvqeArrayDBGrid::Checked(Integer vRow) const {
    TprmGridCell* cell = FCheckedCol != nullptr ? FCheckedCol->GetCells(vRow) : nullptr;
    return cell != nullptr && cell->GetAsBoolean();
}

// Writes through GetForceCells, since AddItem calls it for a row that does not exist yet.
void TvqeArrayDBGrid::SetChecked(Integer vRow, bool vValue) {
    if (FCheckedCol != nullptr) FCheckedCol->GetForceCells(vRow)->SetAsBoolean(vValue);
}

// Appends one unchecked choice. The tag is what AsTagArray stores for it and the name is what
// AsNameArray stores, so the descendant's choice of tag decides what ends up in the field.
void TvqeArrayDBGrid::AddItem(Int64 vTag, const std::string& vCode, const std::string& vName) {
    if (FCheckedCol == nullptr) return;
    // Taken once, before the first cell is forced, so that all parts land in one row: with rows 0
    // to 4 present, the new item is row 5.
    const Integer row = RowCount();
    SetChecked(row, false);
    FCodeCol->GetForceCells(row)->SetAsString(vCode);
    FNameCol->GetForceCells(row)->SetAsString(vName);
    Columns()->GetForceRows(row)->SetTag(vTag);
}

// Builds the list anew: DoInitGridData fills it after the clearing, inside one update scope.
// Checks do not survive this, so whoever needs them sets them afterwards, as DoReadGrid does.
void TvqeArrayDBGrid::InitGridData() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    DoInitGridData();
}

// Clearing the data leaves the choices in place with nothing checked, not an empty grid.
void TvqeArrayDBGrid::ClearData() {
    TvqeDBGrid::ClearData();
    InitGridData();
}

// Goes from top to bottom, so the order of the rows is part of the stored value: checked rows
// tagged 9 and 4, in that order, give "{9,4}".
std::string TvqeArrayDBGrid::AsTagArray() {
    std::vector<std::string> tags;
    for (Integer row = 0; row < RowCount(); ++row)
        if (Checked(row)) tags.push_back(std::to_string(Columns()->GetRowsTag(row)));
    return vqeDBCtrls::ArrayText(tags);
}

std::string TvqeArrayDBGrid::AsNameArray() {
    std::vector<std::string> names;
    for (Integer row = 0; row < RowCount(); ++row)
        if (Checked(row)) names.push_back(FNameCol->GetText(row));
    return vqeDBCtrls::ArrayText(names);
}

// Checks the listed rows and brings them to the top in their stored order. Each hit moves to row
// 0, so the list is walked backwards: "{9,4}" lifts 4, then 9, and ends as 9, 4 and the rest. No
// check is taken away here, so the list should be freshly built. Tags without a row are passed
// over.
void TvqeArrayDBGrid::SetAsTagArray(const std::string& Value) {
    const std::vector<std::string> items = vqeDBCtrls::ArrayItems(Value);
    const prmGrids::TUpdateScope update(*this);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        Int64 tag = 0;
        try {
            tag = std::stoll(*item);
        } catch (const std::exception&) {
            continue; // not an integer: no row carries it
        }
        for (Integer row = 0; row < RowCount(); ++row)
            if (Columns()->GetRowsTag(row) == tag) {
                // The check is set before the move, while the index still names this row. The
                // search stops afterwards because the move has shifted the rows.
                SetChecked(row, true);
                Columns()->MoveRow(row, 0);
                break;
            }
    }
}

// Sets each row's check on or off by its name. Rows are not moved, unlike in SetAsTagArray, so the
// list keeps the order it was built in.
void TvqeArrayDBGrid::SetAsNameArray(const std::string& Value) {
    const std::vector<std::string> names = vqeDBCtrls::ArrayItems(Value);
    const prmGrids::TUpdateScope update(*this);
    for (Integer row = 0; row < RowCount(); ++row)
        SetChecked(row, std::find(names.begin(), names.end(), FNameCol->GetText(row)) != names.end());
}

// The field comes as an object in the "_Field" parameter. The list is rebuilt first, so with no
// field or a null one the user still sees all choices, unchecked.
void TvqeArrayDBGrid::DoReadGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams) {
    InitGridData();
    IParamItem* item = vParams ? vParams->ItemOfName("_Field") : nullptr;
    auto* field = item != nullptr ? dynamic_cast<TkvcField*>(item->GetAsObject()) : nullptr;
    if (field == nullptr) return;
    const std::string text = field->GetIsNull() ? std::string() : kvFields::ReadAsString(field);
    if (FIsNameGrid)
        SetAsNameArray(text);
    else
        SetAsTagArray(text);
}

void TvqeArrayDBGrid::DoWriteGrid(Int64 /*vID*/, const std::shared_ptr<IMiscParams>& vParams) {
    IParamItem* item = vParams ? vParams->ItemOfName("_Param") : nullptr;
    auto* param = item != nullptr ? dynamic_cast<TkvcParam*>(item->GetAsObject()) : nullptr;
    if (param == nullptr) return;
    const std::string text = FIsNameGrid ? AsNameArray() : AsTagArray();
    // Nothing checked is stored as null; DoReadGrid reads a null as empty text, which checks no
    // row.
    if (text.empty())
        param->Clear();
    else
        param->SetAsString(text);
}

// ---------------------------------------------------------------- trees

TvqeUsersTree::TvqeUsersTree() {
    TableName = "Users";
    FieldKey = "ElmID";
    FieldParent = "UsrCategory";
    FieldText = "ElmName";
}

void TvqeUsersTree::DoGatherSQL(TSQLGather& vGather) {
    TvqeDBTree::DoGatherSQL(vGather);
    vGather.RegisterOrder(TSQLName("ElmID"));
}

TvqeElementsTree::TvqeElementsTree() {
    FieldKey = "ElmID";
    FieldParent = "ElmParent";
    FieldText = "ElmName";
    FieldCode = "ElmCode";
    FieldIsBook = "ElmIsBook";
    SetImageList(prmEngines::AppRes()->Icons());
}

void TvqeElementsTree::DoGatherSQL(TSQLGather& vGather) {
    TvqeDBTree::DoGatherSQL(vGather);
    // Both columns are optional. DoIDNodeCreated reads them under the same conditions, so the two
    // methods have to be changed together.
    if (!FieldInUse.empty()) vGather.RegisterField(TSQLName(FieldInUse));
    if (!FieldBalance.empty()) vGather.RegisterField(TSQLName(FieldBalance));
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    const TUserItem* user = session->GetLoginUser();
    // Limits a user who is no administrator to the elements whose department stands in his group's
    // array; the inner join drops the others. Departments of 0 means no limit.
    if (user != nullptr && !user->IsAdmin && user->Departments != 0 && !FieldDepartment.empty())
        vGather.RegisterJoin("inner join \"ElmGroups\" on \"EmgID\" = %d and %s = any(\"EmgItems\")",
                             {user->Departments, vGather.DBName(TSQLName(FieldDepartment))});
    session->AppendElmLevels(TSQLName("ElmID"), TSQLName(TableName), vGather);
}

void TvqeElementsTree::DoIDNodeCreated(TkvcSQLCommand& vCommand, TprmIDNode& vNode) {
    TvqeDBTree::DoIDNodeCreated(vCommand, vNode);
    // The node's Tag and Number carry the in-use flag and the balance to IconName, which has no
    // access to the query.
    if (!FieldInUse.empty()) vNode.SetTag(kvFields::ReadAsBoolean(vCommand.Field(FieldInUse)) ? 1 : 0);
    if (!FieldBalance.empty()) vNode.SetNumber(kvFields::ReadAsCurrency(vCommand.Field(FieldBalance)));
}

// The first match wins: a book, then an element not in use whatever its balance, then the sign of
// the balance. In use, 15 gives ElmDebit, -15 gives ElmCredit and 0 gives ElmInUse.
std::string TvqeElementsTree::IconName(const TprmIDNode& vNode) {
    if (vNode.IsBook()) return "Book";
    if (vNode.Tag() == 0) return "Element";
    if (vNode.Number() > Currency()) return "ElmDebit";
    if (vNode.Number() < Currency()) return "ElmCredit";
    return "ElmInUse";
}

Integer TvqeElementsTree::DoGetImageIndex(TprmTreeNode* vNode) {
    auto* node = dynamic_cast<TprmIDNode*>(vNode);
    if (node == nullptr) return TvqeDBTree::DoGetImageIndex(vNode);
    return prmEngines::AppRes()->GetIconIndex(IconName(*node));
}

void TvqeElementsTree::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    TvqeDBTree::DoBuildMenu(MousePos, Handled);
    if (!FChainGuid.empty())
        prmEngines::SeedList()->BuildChainMenu(FChainGuid, [this](TObject* Sender) { ChainClick(Sender); });
}

void TvqeElementsTree::ChainClick(TObject* Sender) {
    TprmIDNode* node = SelectedIDNode();
    if (node == nullptr) return;
    vqeDBCtrls::RunChainItem(Sender, vqeDBCtrls::ChainParams(FChainGuid, node->ID(), node->Text()));
}

// An id of 0 stands for no particular element: PrintTreeClick passes it, and so does
// PrintElementClick when no node is selected.
void TvqeElementsTree::RunReport(Int64 vID) {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (!FChainGuid.empty()) params->AddValue(FChainGuid, TValue::From(vID));
    params->AddValue("Run", TValue::From(true));
    prmEngines::SeedList()->Execute(ReportName, params);
}

void TvqeElementsTree::PrintElementClick(TObject* Sender) {
    TvqeDBTree::PrintElementClick(Sender);
    TprmIDNode* node = SelectedIDNode();
    RunReport(node != nullptr ? node->ID() : 0);
}

void TvqeElementsTree::PrintTreeClick(TObject* Sender) {
    TvqeDBTree::PrintTreeClick(Sender);
    RunReport(0);
}

void TvqeElementsTree::DoNodeDblClick(TprmTreeNode* vNode) {
    TvqeDBTree::DoNodeDblClick(vNode);
    ShowElmCard();
}

void TvqeElementsTree::ShowElmCard() {
    TprmIDNode* node = SelectedIDNode();
    if (node == nullptr || FChainGuid.empty()) return;
    TSeedListItems* seeds = prmEngines::SeedList();
    TSeedItem* seed = seeds->Find(FChainGuid);
    // The chain's own seed is run if it exists and is no submenu, otherwise the one with "Card"
    // added: a chain "Clients" that is a submenu opens "ClientsCard".
    const std::string name = seed != nullptr && !seed->SubMenu() ? FChainGuid : FChainGuid + "Card";
    seeds->Execute(name, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(Int64{node->ID()})});
}

// ---------------------------------------------------------------- users list box

void TvqeUsersListBox::LoadUsers(bool vHideLoginUser) {
    // Reset before the early return, so the maximum belongs to this load and is 0 when nothing is
    // loaded.
    FMaxID = 0;
    TvqeSession* session = vqeSession();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    const prmGrids::TUpdateScope update(*this);
    // Emptied before the session is tested, so that no names remain on show when there is nothing
    // to read from.
    Items()->Clear();
    if (session == nullptr || transaction == nullptr) return;
    const TUserItem* user = session->GetLoginUser();

    TSQLGather gather(TSQLName("Users"));
    // Categories are rows of "Users" themselves. The CTE gives them other column names, so joining
    // them to their own table causes no clash; the left join keeps users without a category.
    gather.RegisterWithStatement("\"PntCTE\" as (select \"ElmID\" as \"PntID\", \"ElmName\" as \"PntName\" from "
                                 "\"Users\" where \"UsrIsCategory\")");
    gather.RegisterField({TSQLName("ElmID"), TSQLName("ElmName"), TSQLName("UsrCategory"), TSQLName("PntName")});
    gather.RegisterJoin("left join \"PntCTE\" on \"PntID\" = \"UsrCategory\"");
    gather.FilterBool(TSQLName("UsrIsCategory"), false, "and");
    // Others than administrators see the users of the categories in their group. A user without a
    // category drops out too, since a null matches no array item.
    if (user != nullptr && !user->IsAdmin)
        gather.RegisterJoin("inner join \"ElmGroups\" on \"EmgID\" = %d and \"UsrCategory\" = any(\"EmgItems\")",
                            {user->CatGroups});
    if (vHideLoginUser) gather.FilterNumber(TSQLName("ElmID"), Int64(session->UserID()), "<>", "and");
    // The category's name has to be the first order: the loop below starts a header when the
    // caption changes, so the users of one category must come together.
    gather.RegisterOrder(TSQLName("PntName"));
    gather.RegisterOrder(TSQLName("ElmName"));
    // The hook runs last, so a descendant extends the complete query before its text is made.
    DoGatherSQL(gather);

    const TSQLText sql = gather.MakeSelectSQL();
    std::string previous;
    bool first = true;
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            TkvcField* pntName = command->Field("PntName");
            const std::string caption =
                pntName == nullptr || pntName->GetIsNull() ? std::string("None") : kvFields::ReadAsString(pntName);
            const Int64 category = kvFields::ReadAsInt64(command->Field("UsrCategory"));
            const Int64 id = kvFields::ReadAsInt64(command->Field("ElmID"));
            // Without the flag a first row whose caption is empty would equal the initial value of
            // previous and get no header. Two rows of "Sales" and one of "Stock" give two headers.
            if (first || caption != previous) {
                auto header = rtl::New<THeaderListItem>();
                // The header shows the translated caption but is named by the raw one, the same
                // string its users are added with.
                header->SetText(_(caption));
                header->SetName(caption);
                header->SetTag(category);
                Items()->Add(std::move(header));
                previous = caption;
                first = false;
            }
            Items()->Add(kvFields::ReadAsString(command->Field("ElmName")), caption, id);
            // Categories count as well as users, since the headers carry category ids as their
            // tags.
            FMaxID = std::max<Integer>(FMaxID, Integer(std::max(id, category)));
        }
    });
}
