/*
 * Builds two administration screens and registers their seeds. The settings screen works on one
 * TsfdaSettings object: LoadSettings creates it and fills the controls, the login buttons rewrite
 * its login list, and SaveClick copies the remaining controls into it and saves. The answers
 * screen queries the ids of the bills that hold a chosen kind of answer and hands them to its
 * grid, and it can run the syncer before querying again. Both screens take their transaction from
 * the stock agent's session and load nothing when there is no agent.
 */
#include "modules/stock/plugin/stockplugTrace.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/sfda/sfdaSettings.h"
#include "modules/stock/sfda/stcSFDA.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/grids/stcGridsBonds.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <string>
#include <vector>

namespace {

using prmLangs::_;

constexpr Integer cTrcButtonWidth = 150;
constexpr Integer cTrcLabelWidth = 130;
constexpr Integer cTrcListHeight = 150;
constexpr Integer cTrcGridHeight = 300;
// The width of the two columns of labelled controls.
constexpr Integer cTrcWidth = 2 * (vqaPlace::ColumnWidth + 16);

// Null when there is no stock agent. Callers test for it before they create a command or a syncer.
TkvcSQLTransaction* TrcTransaction() {
    TstcAgent* agent = stcClasses::stcAgent();
    return agent != nullptr ? &agent->SessionTransaction() : nullptr;
}

// A control of the two columns, its label taken from the language store.
template <class TControl>
void TrcPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
              Integer vRow) {
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, _(vLabel).c_str(), vColumn, vRow);
    // The longer labels of these screens ("Patient's national ID") keep their words.
    if constexpr (requires { vControl.SetLabelWidth(Integer{}); }) vControl.SetLabelWidth(cTrcLabelWidth);
}

void TrcButton(TButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption, Integer vLeft,
               Integer vTop) {
    // The rectangle is left, top, right, bottom, so a button is 150 wide and 26 high.
    vqeScreensLayout::PlaceButton(vButton, vParent, vName, _(vCaption),
                                  {vLeft, vTop, vLeft + cTrcButtonWidth, vTop + 26});
}

// Top of a row in the same grid of rows the labelled controls use, so buttons and lists can be
// lined up below them.
Integer TrcRowTop(Integer vRow) {
    return vqaPlace::FirstTop + vqaPlace::RowHeight * vRow;
}

// The rows of a statement of two columns (id, text) as the box's items,
// after an empty first item when vNone; vChosen chosen (the first when absent).
void TrcFillBox(TprmComboBox& vBox, const char* vSQL, const std::string& vParam, Int64 vChosen, bool vNone) {
    // Cleared before the transaction is looked at, so without one the box ends up empty, or with
    // just the empty item, rather than showing old rows.
    vBox.Items()->Clear();
    // The empty item is named "0", which TrcChosenID reads back as no choice.
    if (vNone) vBox.Items()->Add("", "0");
    TkvcSQLTransaction* transaction = TrcTransaction();
    if (transaction != nullptr) {
        std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSQL);
        // A statement without ?Guid passes an empty vParam, as the warehouses one does, and
        // nothing is bound.
        if (!vParam.empty()) kvFields::WriteAsString(command->Param("Guid"), vParam);
        // Column 1 becomes the text shown and column 0 the item's name: a row (12, Main) is shown
        // as Main and found again by "12".
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            vBox.Items()->Add(kvFields::ReadAsString(command->Fields()->Items(1)),
                              kvFields::ReadAsString(command->Fields()->Items(0)));
    }
    // The first item is chosen before the wanted one is tried; an empty box gets -1, no selection.
    vBox.SetItemIndex(vBox.Items()->Count() > 0 ? 0 : -1);
    if (vChosen != 0) vBox.SetSelectedName(std::to_string(vChosen));
}

// The descriptors of a record kind ("Materials", "Accounts", "Bills"), by name.
void TrcDescriptors(TprmComboBox& vBox, const char* vGuid, Integer vChosen) {
    // A record kind may be one of several in a descriptor's DscGuids array, hence the any().
    // Ordering by id after name keeps descriptors of equal name in a steady order.
    TrcFillBox(vBox,
               "select \"DscID\", \"DscName\" from \"Descriptors\" where ?Guid = any(\"DscGuids\") order by "
               "\"DscName\", \"DscID\"",
               vGuid, vChosen, true);
}

// The id behind the chosen item, the reverse of TrcFillBox: item "12" gives 12, while no
// selection, the empty item or a name that is no number gives 0.
Integer TrcChosenID(const TprmComboBox& vBox) {
    return vBox.ItemIndex() >= 0 ? rtl::StrToIntDef(vBox.SelectedName(), 0) : 0;
}

// The answers the track-and-trace link stores with a bill, by the names it
// stores them under.
struct TTrcBondName {
    // Compared as it stands with BndName in the query of LoadClick, so it must not be translated;
    // only the caption goes through the language store.
    const char* Name;
    const char* Caption;
};
// The first row is the one the answers screen opens with.
const TTrcBondName cTrcBondNames[] = {
    {"BILL", "الفواتير المرسلة"},
    {"ERROR.BILL", "الفواتير المرفوضة"},
    {"BILL.NOBARCODES", "فواتير بدون باركود"},
    {"PTS", "الطرود المرفوعة"},
    {"TransferCancel", "الغاء النقل"},
};

} // namespace

// ---------------------------------------------------------------- the settings

TstockplugTraceSettingsForm::TstockplugTraceSettingsForm()
    : FLoginsList(rtl::New<TprmListBox>()), LoginsList(*FLoginsList) {
    SetName("stockplugTraceSettingsForm");
    SetCaption(_(stockplugTrace::SettingsCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    TrcPlace(GTINBox, this, "GTINBox", "رقم GTIN للمادة", 0, 0);
    TrcPlace(GLNBox, this, "GLNBox", "رقم GLN للحساب", 0, 1);
    TrcPlace(StartDateEdit, this, "StartDateEdit", "الارسال من تاريخ", 0, 2);
    TrcPlace(DoctorBox, this, "DoctorBox", "رقم الطبيب", 1, 0);
    TrcPlace(NationalBox, this, "NationalBox", "رقم هوية المريض", 1, 1);
    // With typing off, the choice comes from the filled items, whose names TrcChosenID can turn
    // into an id.
    for (TprmComboBox* box : {&GTINBox, &GLNBox, &DoctorBox, &NationalBox})
        box->SetAllowEdit(false);
    // Rows 4 to 6 edit the login of one warehouse at a time; the controls above them hold for the
    // settings as a whole.
    TrcPlace(WarehouseBox, this, "WarehouseBox", "المستودع", 0, 4);
    WarehouseBox.SetAllowEdit(false);
    TrcPlace(WhrGLNEdit, this, "WhrGLNEdit", "رقم GLN", 0, 5);
    TrcPlace(IsWarehouseChk, this, "IsWarehouseChk", "يرسل كموزع", 0, 6);
    TrcPlace(UserEdit, this, "UserEdit", "المستخدم", 1, 4);
    TrcPlace(PassEdit, this, "PassEdit", "كلمة المرور", 1, 5);
    PassEdit.SetPasswordChar('*');
    const Integer buttons = TrcRowTop(7);
    // Leaves a margin of 8: the button runs from cTrcWidth - 158 to cTrcWidth - 8, and the one to
    // its left starts another 158 back.
    const Integer right = cTrcWidth - cTrcButtonWidth - 8;
    TrcButton(SetLoginBtn, this, "SetLoginBtn", "حفظ الدخول", right, buttons);
    TrcButton(DeleteLoginBtn, this, "DeleteLoginBtn", "حذف الدخول", right - cTrcButtonWidth - 8, buttons);
    LoginsList.SetName("LoginsList");
    LoginsList.SetParent(this);
    // The 34 is the button's height of 26 and a gap of 8; the client height below uses the same
    // step under the save button.
    LoginsList.SetBounds(vqaPlace::FirstLeft, buttons + 34, cTrcWidth - 16, cTrcListHeight);
    const Integer bottom = buttons + 34 + cTrcListHeight + 8;
    TrcButton(SaveBtn, this, "SaveBtn", "حفظ", right, bottom);
    SetClientSize(cTrcWidth, bottom + 34);
    // Choosing another warehouse overwrites the login controls with its stored login, so values
    // typed but not set are dropped.
    WarehouseBox.OnChange = [this] { ShowLogin(); };
    SetLoginBtn.OnClick = [this] { SetLoginClick(); };
    DeleteLoginBtn.OnClick = [this] { DeleteLoginClick(); };
    SaveBtn.OnClick = [this] { SaveClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TstockplugTraceSettingsForm::~TstockplugTraceSettingsForm() {
    BeforeDestruction();
    // The controls are members and are destroyed before the base form, so each is taken off the
    // form first. A control added to the form belongs in this list too.
    vqaPlace::Detach({&GTINBox, &GLNBox, &StartDateEdit, &DoctorBox, &NationalBox, &WarehouseBox, &WhrGLNEdit,
                      &IsWarehouseChk, &UserEdit, &PassEdit, &SetLoginBtn, &DeleteLoginBtn, &LoginsList, &SaveBtn});
}

// Loads on every show, so the screen starts from newly created settings and not from what an
// earlier showing left.
void TstockplugTraceSettingsForm::DoShow() {
    TstcForm::DoShow();
    LoadSettings();
}

void TstockplugTraceSettingsForm::LoadSettings() {
    // FSettings stays as it was, null on a first showing, which is why the click handlers test it.
    if (TrcTransaction() == nullptr) return;
    // Replaces the object that login changes were made in, so the controls below are all filled
    // from the new one.
    FSettings = rtl::New<TsfdaSettings>();
    TrcDescriptors(GTINBox, "Materials", FSettings->DscGTIN());
    TrcDescriptors(GLNBox, "Accounts", FSettings->DscGLN());
    TrcDescriptors(DoctorBox, "Bills", FSettings->DscDoctorID());
    TrcDescriptors(NationalBox, "Bills", FSettings->DscNationalID());
    StartDateEdit.SetAsDate(FSettings->StartDate());
    // Must come before ShowLogins, which looks warehouse names up in this box, and before
    // ShowLogin, which reads its selection.
    TrcFillBox(WarehouseBox, "select \"ElmID\", \"ElmName\" from \"Warehouses\" order by \"ElmName\", \"ElmID\"", {},
               0, false);
    ShowLogins();
    ShowLogin();
}

// Rebuilds the list from the settings, one line for each login: warehouse, GLN, user and kind. The
// password isn't part of the line.
void TstockplugTraceSettingsForm::ShowLogins() {
    LoginsList.Items()->Clear();
    if (!FSettings) return;
    for (TDON_Value* item : FSettings->LoginsArr()) {
        const Integer warehouse = TJSONValueHelper::GetAsInteger(item, "Warehouse");
        // A login whose warehouse is not in the box is still listed, under its number: "7" in
        // place of a name.
        const TprmListItem* named = WarehouseBox.Items()->ByName(std::to_string(warehouse));
        const auto* login = dynamic_cast<const TJSONObject*>(item);
        LoginsList.Items()->Add((named != nullptr ? named->Text() : std::to_string(warehouse)) + " | " +
                                    TJSONValueHelper::GetAsString(item, "GLN") + " | " +
                                    TsfdaSettings::LoginUser(login) + " | " +
                                    _(TsfdaSettings::LoginIsWarehouse(login) ? "موزع" : "صيدلية"),
                                std::to_string(warehouse));
    }
}

// Shows the chosen warehouse's login. With no settings or no login the pointer is null, and the
// controls are then emptied or set from what the helpers give for null.
void TstockplugTraceSettingsForm::ShowLogin() {
    const TJSONObject* login = FSettings ? FSettings->WhrLogin(TrcChosenID(WarehouseBox)) : nullptr;
    WhrGLNEdit.SetText(login != nullptr ? TJSONValueHelper::GetAsString(login, "GLN") : std::string());
    UserEdit.SetText(TsfdaSettings::LoginUser(login));
    // Left blank even when a password is stored; SetLoginClick takes blank as keeping the stored
    // one.
    PassEdit.SetText("");
    IsWarehouseChk.SetChecked(TsfdaSettings::LoginIsWarehouse(login));
}

// Returns the logins of all other warehouses as JSON texts and puts the stored password of
// vWarehouse into vOld, empty when it has none. Being copies, the texts stay valid when SetLogins
// replaces the list they came from. FSettings must not be null.
std::vector<std::string> TstockplugTraceSettingsForm::OtherLogins(Integer vWarehouse, std::string& vOld) const {
    std::vector<std::string> logins;
    vOld.clear();
    for (TDON_Value* item : FSettings->LoginsArr()) {
        // Entries that are not objects are left out, so they disappear from the list at the next
        // set or delete.
        if (item == nullptr || item->DONKind() != TDON_Value::dkObject) continue;
        // If several entries name this warehouse, none is returned and vOld takes the first
        // password that isn't empty.
        if (TJSONValueHelper::GetAsInteger(item, "Warehouse") != vWarehouse)
            logins.push_back(kvDON::JsonSaveString(item, {sroCompact}));
        else if (vOld.empty())
            vOld = TJSONValueHelper::GetAsString(item, "Pass");
    }
    return logins;
}

// Adds or replaces the chosen warehouse's login by rebuilding the whole list: the others are kept
// and the new one goes to the end. With logins for 3 and 7, setting 3 gives the order 7, 3.
void TstockplugTraceSettingsForm::SetLoginClick() {
    const Integer warehouse = TrcChosenID(WarehouseBox);
    // Trimmed before the test below, so a user of blanks counts as none.
    const std::string user = rtl::Trim(UserEdit.Text());
    if (!FSettings || warehouse == 0 || user.empty()) {
        prmEngines::MsgError(_("اختر المستودع واكتب المستخدم"));
        return;
    }
    std::string pass;
    // Fills pass with the stored password as a side effect, so it must run before the typed one is
    // considered.
    std::vector<std::string> logins = OtherLogins(warehouse, pass);
    // A password typed replaces the stored one; none typed keeps it (the
    // settings encipher a plain one as they take it).
    if (!PassEdit.Text().empty()) pass = PassEdit.Text();
    TDON_Object login(nullptr);
    login.Add("Warehouse", Int64{warehouse});
    login.Add("GLN", rtl::Trim(WhrGLNEdit.Text()));
    login.Add("User", user);
    login.Add("Pass", pass);
    login.Add("IsWarehouse", IsWarehouseChk.Checked());
    logins.push_back(kvDON::JsonSaveString(&login, {sroCompact}));
    // The entries are already JSON, so joining them with commas inside brackets gives the array;
    // the comma is left out before the first.
    std::string text = "[";
    for (size_t i = 0; i < logins.size(); ++i)
        text += (i == 0 ? "" : ",") + logins[i];
    // Changes the settings object here; its Save is called from SaveClick.
    FSettings->SetLogins(text + "]");
    ShowLogins();
    ShowLogin();
}

// Rebuilds the list without the chosen warehouse's entries. Removing the last login leaves "[]", a
// valid empty array.
void TstockplugTraceSettingsForm::DeleteLoginClick() {
    if (!FSettings) return;
    // Needed only as the out parameter of OtherLogins; the password is dropped with the login.
    std::string pass;
    const std::vector<std::string> logins = OtherLogins(TrcChosenID(WarehouseBox), pass);
    std::string text = "[";
    for (size_t i = 0; i < logins.size(); ++i)
        text += (i == 0 ? "" : ",") + logins[i];
    FSettings->SetLogins(text + "]");
    ShowLogins();
    ShowLogin();
}

// Copies the descriptor choices and the date into the settings. The logins are not copied here,
// because the set and delete buttons have already put them there.
void TstockplugTraceSettingsForm::SaveClick() {
    if (!FSettings) return;
    // An empty choice stores 0, which LoadSettings shows as the empty item again.
    FSettings->SetDscGTIN(TrcChosenID(GTINBox));
    FSettings->SetDscGLN(TrcChosenID(GLNBox));
    FSettings->SetDscDoctorID(TrcChosenID(DoctorBox));
    FSettings->SetDscNationalID(TrcChosenID(NationalBox));
    FSettings->SetStartDate(StartDateEdit.AsDate());
    FSettings->Save();
    // Creates the settings anew after saving. This also puts the warehouse box back on its first
    // row.
    LoadSettings();
}

// ---------------------------------------------------------------- the answers

TstockplugTraceBondsForm::TstockplugTraceBondsForm() : FGrid(rtl::New<TsfdaBondsGrid>()), Grid(*FGrid) {
    SetName("stockplugTraceBondsForm");
    SetCaption(_(stockplugTrace::BondsCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    TrcPlace(NameBox, this, "NameBox", "النتائج", 0, 0);
    NameBox.SetAllowEdit(false);
    for (const TTrcBondName& name : cTrcBondNames)
        NameBox.Items()->Add(_(name.Caption), name.Name);
    // Gives LoadClick a name to query with, since DoShow runs it before the user has chosen
    // anything.
    NameBox.SetItemIndex(0);
    TrcPlace(FromDateEdit, this, "FromDateEdit", "من تاريخ", 0, 1);
    TrcPlace(ToDateEdit, this, "ToDateEdit", "الى تاريخ", 1, 1);
    const Integer buttons = TrcRowTop(2);
    const Integer right = cTrcWidth - cTrcButtonWidth - 8;
    TrcButton(LoadBtn, this, "LoadBtn", "عرض", right, buttons);
    TrcButton(SyncBtn, this, "SyncBtn", "ارسال الفواتير", right - cTrcButtonWidth - 8, buttons);
    Grid.SetName("Grid");
    Grid.SetParent(this);
    Grid.SetBounds(vqaPlace::FirstLeft, buttons + 34, cTrcWidth - 16, cTrcGridHeight);
    SetClientSize(cTrcWidth, buttons + 34 + cTrcGridHeight + 8);
    LoadBtn.OnClick = [this] { LoadClick(); };
    SyncBtn.OnClick = [this] { SyncClick(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TstockplugTraceBondsForm::~TstockplugTraceBondsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameBox, &FromDateEdit, &ToDateEdit, &LoadBtn, &SyncBtn, &Grid});
}

// Runs the query at once with whatever the controls hold; on a first showing that is the first
// kind of answer.
void TstockplugTraceBondsForm::DoShow() {
    TstcForm::DoShow();
    LoadClick();
}

// Finds the bills first and passes the grid their ids in ascending order. The distinct matters
// because a bill may match more than one Bonds row, and its id should come once. Adding a day to
// the end date and comparing with less-than takes in the whole last day: with the 31st as end, a
// bill at 23:30 that day is included and one at 00:00 the next day is not.
void TstockplugTraceBondsForm::LoadClick() {
    TkvcSQLTransaction* transaction = TrcTransaction();
    if (transaction == nullptr) return;
    const std::string name = NameBox.ItemIndex() >= 0 ? NameBox.SelectedName() : std::string();
    // The bills dated in the range (an empty edit leaves its end open) that hold an answer of that name.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select distinct b.\"BilID\" from \"Bills\" b join \"Bonds\" n on n.\"BndGuid\" = 'SFDA' and n.\"BndName\" = "
        "?Name and n.\"BndID\" = b.\"BilID\" where (cast(?From as date) is null or b.\"BilDate\" >= cast(?From as date)) and "
        "(cast(?To as date) is null or b.\"BilDate\" < cast(?To as date) + 1) order by b.\"BilID\"");
    kvFields::WriteAsString(command->Param("Name"), name);
    const auto date = [&](const char* vParam, const TprmDateEdit& vEdit) {
        const TDateTime value = vEdit.AsDate();
        // An empty edit is written as null, which the query's "is null" tests turn into an open
        // end. The year-first text is what its casts to date read.
        kvFields::WriteAsNullString(command->Param(vParam),
                                    value != 0 ? rtl::FormatDateTime("yyyy-mm-dd", value) : std::string());
    };
    date("From", FromDateEdit);
    date("To", ToDateEdit);
    std::vector<Int64> ids;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        ids.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    // The ids are already copied, so the query is released before the grid loads.
    command.reset();
    Grid.Load(name, ids);
}

// Runs the syncer on the session's transaction and then repeats the query, so answers it has
// stored appear under the name and dates still chosen.
void TstockplugTraceBondsForm::SyncClick() {
    TkvcSQLTransaction* transaction = TrcTransaction();
    if (transaction == nullptr) return;
    TsfdaSyncer syncer(*transaction);
    // The callback ignores the progress reports; the screen changes only when Process has
    // returned.
    syncer.Process([](const TsfdaSyncInfo&) {});
    LoadClick();
}

namespace stockplugTrace {

void RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    // Registers one screen unless its name is taken. The class parameter is auto so that one
    // lambda serves both forms, whatever type FormClassOf gives for each.
    const auto add = [vSeeds](const char* vName, const char* vCaption, auto vClass) {
        if (vSeeds->Find(vName) != nullptr) return;
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, std::move(vClass));
        seed->SetCaption(vCaption);
        seed->SetParent(stockplugMenu::ToolsMenu);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slAdmin);
    };
    add(SettingsSeed, SettingsCaption, TprmFormSeed::FormClassOf<TstockplugTraceSettingsForm>());
    add(BondsSeed, BondsCaption, TprmFormSeed::FormClassOf<TstockplugTraceBondsForm>());
    // Looked up by name because add returns nothing. The option is therefore also set on a
    // settings seed that was registered earlier.
    if (TSeedItem* first = vSeeds->Find(SettingsSeed)) first->SetOptions(TSeedOptions{doSeparatorBefore});
}

} // namespace stockplugTrace
