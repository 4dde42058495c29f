/*
 * Lets an administrator add e-invoice agents, assign them to document kinds and send the bills not
 * yet sent, and asks the user for a one-time password when the session needs one. The screen works
 * straight on the database through the stock agent's session transaction, and most actions do
 * nothing when that agent is not open. The agent chosen in the box is the shared state: its UUID
 * decides whose options are edited and which portal is checked. Each change reloads what depends
 * on it, so agents come before the portal and the kinds, and kinds before the bills. The functions
 * at the end connect the password dialog to the session and the screen to the menu.
 */
#include "modules/stock/plugin/stockplugEInvoice.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/einvoice/stcEInvoiceForms.h"
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/einvoice/stcGridsEInvoice.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <string>

namespace {

using prmLangs::_;

constexpr Integer cSeiWidth = 960;
constexpr Integer cSeiRow = 32;
constexpr Integer cSeiLabelWidth = 130;
constexpr Integer cSeiButtonWidth = 150;
constexpr Integer cSeiGridHeight = 170;

// The tax authority's driver, the one agent class a firm onboards here.
constexpr const char* cSeiAgentClass = "ZatcaEInvoice";

// Works with each control that has these label setters, and is used for both screens here. The
// label is translated inside, so callers pass the untranslated text.
template <class TControl>
void SeiLabelled(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vTop,
                 Integer vWidth) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    vControl.SetLabelStyle(elsLabel);
    vControl.SetLabelWidth(cSeiLabelWidth);
    vControl.SetLabelText(_(vLabel));
    vControl.SetBounds(8, vTop, vWidth, 24);
}

void SeiButton(TButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption, Integer vLeft,
               Integer vTop) {
    // The rectangle is left, top, right and bottom, not a width and height: a button at 802, 8
    // becomes 802, 8, 952, 34.
    vqeScreensLayout::PlaceButton(vButton, vParent, vName, _(vCaption),
                                  {vLeft, vTop, vLeft + cSeiButtonWidth, vTop + 26});
}

// The agent's cell completes the name typed into it. Its list edit would
// open its drop-down on the first key, and the drop-down took the first
// letters typed, so that no agent matched what was left and Enter stored
// none; the drop-down still opens from the cell's button.
void TypeAgentsByName(TMunEInvoiceGrid& vGrid) {
    TEInvoicesColumn* column = vGrid.EInvoiceCol;
    if (column == nullptr) return;
    // The factory keeps the column's pointer, so it must not outlive the column. It passes the
    // address of the column's own list, so an edit opened after LoadAgents has rebuilt the list
    // offers the new agents.
    column->SetEditClass([column]() -> std::unique_ptr<TprmCustomEdit> {
        auto edit = std::make_unique<TCustomColumnListEdit>(&column->Items());
        edit->SetAutoDropDown(false);
        return edit;
    });
}

// Returns null when the stock agent is not open, and each caller checks for it. The transaction
// belongs to the agent, so callers must not free it or keep it.
TkvcSQLTransaction* SeiTransaction() {
    TstcAgent* agent = stcClasses::stcAgent();
    return agent != nullptr ? &agent->SessionTransaction() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- the screen

TstockplugEInvoiceForm::TstockplugEInvoiceForm()
    : FKindsGrid(rtl::New<TMunEInvoiceGrid>()), FBillsGrid(rtl::New<TstcEInvoicesGrid>()), KindsGrid(*FKindsGrid),
      BillsGrid(*FBillsGrid) {
    SetName("stockplugEInvoiceForm");
    SetCaption(_(stockplugEInvoice::Caption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // Edits are 778 wide and run from 8 to 786, and the buttons start at 802 and end at 952. That
    // leaves 16 pixels between them and 8 at the window's edge.
    const Integer editWidth = cSeiWidth - cSeiButtonWidth - 32;
    const Integer buttonLeft = cSeiWidth - cSeiButtonWidth - 8;
    Integer top = 8;
    SeiLabelled(AgentBox, this, "AgentBox", "الوكيل", top, editWidth);
    // Agents are only picked here. Typed text would have no UUID behind it; a new agent's name
    // goes into NameEdit.
    AgentBox.SetAllowEdit(false);
    SeiButton(OptionsBtn, this, "OptionsBtn", "اعدادات الوكيل", buttonLeft, top);
    top += cSeiRow;
    SeiLabelled(NameEdit, this, "NameEdit", "اسم الوكيل الجديد", top, editWidth);
    SeiButton(NewAgentBtn, this, "NewAgentBtn", "وكيل جديد", buttonLeft, top);
    top += cSeiRow;
    Portal.Place(this, 8, top, editWidth, cSeiLabelWidth);
    // The portal's line is given 24 pixels more than a common row, 56 in all, before the grid
    // starts.
    top += cSeiRow + 24;
    KindsGrid.SetName("KindsGrid");
    KindsGrid.SetParent(this);
    KindsGrid.SetBounds(8, top, cSeiWidth - 16, cSeiGridHeight);
    top += cSeiGridHeight + 6;
    SeiButton(SaveKindsBtn, this, "SaveKindsBtn", "حفظ الانواع", buttonLeft, top);
    top += cSeiRow + 4;
    BillsGrid.SetName("BillsGrid");
    BillsGrid.SetParent(this);
    BillsGrid.SetBounds(8, top, cSeiWidth - 16, cSeiGridHeight);
    top += cSeiGridHeight + 6;
    SeiButton(LoadBillsBtn, this, "LoadBillsBtn", "الفواتير غير المرسلة", buttonLeft, top);
    SeiButton(UploadBtn, this, "UploadBtn", "ارسال المحدد", buttonLeft - cSeiButtonWidth - 8, top);
    SetClientSize(cSeiWidth, top + cSeiRow + 4);
    OptionsBtn.OnClick = [this] { OptionsClick(); };
    NewAgentBtn.OnClick = [this] { NewAgentClick(); };
    SaveKindsBtn.OnClick = [this] { SaveKindsClick(); };
    LoadBillsBtn.OnClick = [this] { LoadBillsClick(); };
    UploadBtn.OnClick = [this] { UploadClick(); };
    AgentBox.OnClick = [this] { CheckPortal(); };
    // Mirroring has to follow all the placing above, because it works on the positions the
    // controls have by then. A control added after it would stay on the wrong side in a
    // right-to-left layout.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The form's members are destroyed before its base class, so each control leaves its parent first.
// Portal has placed its own controls and removes them itself.
TstockplugEInvoiceForm::~TstockplugEInvoiceForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&AgentBox, &NameEdit, &OptionsBtn, &NewAgentBtn,
                                                              &KindsGrid, &SaveKindsBtn, &BillsGrid, &LoadBillsBtn,
                                                              &UploadBtn})
        control->SetParent(nullptr);
    Portal.Detach();
}

void TstockplugEInvoiceForm::DoShow() {
    TstcForm::DoShow();
    // The grid's columns are made by now.
    TypeAgentsByName(KindsGrid);
    // The order matters: CheckPortal reads the agent chosen by LoadAgents, and LoadAgents also
    // rebuilds the agents listed in the kinds' column, which LoadKinds then refers to.
    LoadAgents();
    CheckPortal();
    LoadKinds();
    LoadBillsClick();
}

// Fills the box again and chooses the agent whose UUID is given, or the first one when it is not
// found. With no agents the index is -1, which AgentUUID turns into an empty string.
void TstockplugEInvoiceForm::LoadAgents(const std::string& vUUID) {
    AgentBox.Items()->Clear();
    TkvcSQLTransaction* transaction = SeiTransaction();
    if (transaction == nullptr) return;
    // An agent stored without a name is listed by its UUID, so that it can still be chosen. The
    // oldest agents come first.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select \"EnvgUUID\", coalesce(\"EnvgName\", \"EnvgUUID\") from \"EinvAgents\" "
                                   "order by \"EnvgCreateDate\", \"EnvgName\"");
    Integer chosen = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const std::string uuid = kvFields::ReadAsString(command->Fields()->Items(0));
        // The count is taken before the item is added, so it equals the index the item will get:
        // with two agents already listed, the third is remembered as 2.
        if (uuid == vUUID) chosen = AgentBox.Items()->Count();
        AgentBox.Items()->Add(kvFields::ReadAsString(command->Fields()->Items(1)), uuid);
    }
    AgentBox.SetItemIndex(AgentBox.Items()->Count() > 0 ? chosen : -1);
    // The kinds grid lists the agents too.
    if (KindsGrid.EInvoiceCol != nullptr) KindsGrid.EInvoiceCol->CreateRuntimeItems();
}

// Items are added with the agent's name as the text and the UUID as the second value, which is
// what is read back here. With nothing chosen the result is empty, and callers take that as no
// agent.
std::string TstockplugEInvoiceForm::AgentUUID() const {
    return AgentBox.ItemIndex() >= 0 ? AgentBox.SelectedName() : std::string();
}

void TstockplugEInvoiceForm::NewAgentClick() {
    // Trimmed first, so that a name of blanks is refused like an empty one.
    const std::string name = rtl::Trim(NameEdit.Text());
    TkvcSQLTransaction* transaction = SeiTransaction();
    if (name.empty() || transaction == nullptr) {
        prmEngines::MsgError(_("اكتب اسم الوكيل"));
        return;
    }
    // The UUID is made here and not by the database, because it is needed again below to choose
    // the new agent in the list.
    const std::string uuid = prmUtils::prmCreateUUIDText();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\", \"EnvgParams\") values "
        "(?UUID, ?Guid, ?Name, ?Params)");
    kvFields::WriteAsString(command->Param("UUID"), uuid);
    kvFields::WriteAsString(command->Param("Guid"), cSeiAgentClass);
    kvFields::WriteAsString(command->Param("Name"), name);
    // A new agent starts with an empty set of options, passed through the same conversion that
    // stored options need. OptionsClick fills them later.
    kvFields::WriteAsString(command->Param("Params"), stcClasses::EInvoiceParamsStored("{}"));
    (void)command->Execute(false);
    NameEdit.SetText("");
    // Chooses the agent just added, so that the portal check that follows, and a click on the
    // options, concern the new one.
    LoadAgents(uuid);
    CheckPortal();
}

void TstockplugEInvoiceForm::OptionsClick() {
    const std::string uuid = AgentUUID();
    if (uuid.empty()) {
        prmEngines::MsgError(_("اختر الوكيل"));
        return;
    }
    (void)stcEInvoiceForms::DoEditZatcOptions(uuid);
    // Reloads with the same UUID, since the dialog may have changed what the list shows; the UUID
    // keeps the choice even if the name is new.
    LoadAgents(uuid);
    // The options may have named another portal.
    CheckPortal();
}

// Without an agent, or with none chosen, the parameters stay empty and the check still runs on the
// address worked out from them. The portal's display is thus renewed at each change of choice and
// does not keep the last agent's result.
void TstockplugEInvoiceForm::CheckPortal() {
    TManagedParams params;
    TstcAgent* agent = stcClasses::stcAgent();
    const std::string uuid = AgentUUID();
    if (agent != nullptr && !uuid.empty()) params = agent->LoadEInvoiceParams(uuid);
    Portal.Check(stcEInvoicePortal::PortalAddress(params));
}

// The database builds the grid's whole content as one JSON array, with an object holding MunID and
// EnvgUUID for each assigned kind. When no kind is assigned, the coalesce gives an empty array
// instead of null.
void TstockplugEInvoiceForm::LoadKinds() {
    TkvcSQLTransaction* transaction = SeiTransaction();
    if (transaction == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select coalesce(json_agg(json_build_object('MunID', \"EnvmMuniment\", 'EnvgUUID', \"EnvmAgent\") order by "
        "\"EnvmMuniment\"), '[]')::text from \"EnvgMuniments\"");
    KindsGrid.SetMunData(command->Execute(true) && !command->Done()
                             ? kvFields::ReadAsString(command->Fields()->Items(0))
                             : std::string());
}

void TstockplugEInvoiceForm::SaveKindsClick() {
    TkvcSQLTransaction* transaction = SeiTransaction();
    TstcAgent* agent = stcClasses::stcAgent();
    if (transaction == nullptr || agent == nullptr) return;
    // An agent still in a cell's open editor (saved without Enter) is taken
    // first, as a data grid does before a post.
    if (KindsGrid.Editing()) (void)KindsGrid.CloseEdit(true, gmNone);
    // One statement: the kinds' rows become the grid's, whatever was there.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "with wanted as (select (e->>'MunID')::integer mun, e->>'EnvgUUID' agent from "
        "json_array_elements(cast(coalesce(nullif(?Data, ''), '[]') as json)) e where coalesce(e->>'EnvgUUID', '') "
        "<> ''), gone as (delete from \"EnvgMuniments\" m where not exists (select 1 from wanted w where w.mun = "
        "m.\"EnvmMuniment\" and w.agent = m.\"EnvmAgent\")) insert into \"EnvgMuniments\" (\"EnvmMuniment\", "
        "\"EnvmAgent\") select w.mun, w.agent from wanted w where not exists (select 1 from \"EnvgMuniments\" m "
        "where m.\"EnvmMuniment\" = w.mun and m.\"EnvmAgent\" = w.agent)");
    // Suppose the table holds kind 5 with agent A and 7 with B, and the grid now gives 5 to A, 7
    // to C and leaves 9 blank. The blank is dropped, the row 7 with B is deleted, 7 with C is
    // inserted, and 5 with A is not touched. Clearing a kind's cell therefore removes its row.
    kvFields::WriteAsString(command->Param("Data"), KindsGrid.GetMunData());
    (void)command->Execute(false);
    // The agent is told after the rows are written, and before the bills are listed again, so that
    // it works with the new assignments. The kinds are then read back, which shows what was really
    // stored.
    agent->UpdateMunEInvoices();
    LoadKinds();
    LoadBillsClick();
}

// Passes no filter, so the choice of bills is left to the grid. The screen calls it on opening and
// after the kinds are saved, besides the button.
void TstockplugEInvoiceForm::LoadBillsClick() {
    if (SeiTransaction() == nullptr) return;
    BillsGrid.Load(TManagedParams());
}

// The grid sends its selected rows and answers false when it could not take the batch.
void TstockplugEInvoiceForm::UploadClick() {
    if (SeiTransaction() == nullptr) return;
    // Another session's batch holds the lock: the grid logs it, the user is told.
    if (!BillsGrid.UploadSelected()) prmEngines::MsgError(_("يقوم مستخدم اخر بارسال الفواتير"));
}

// ---------------------------------------------------------------- the one-time password

TstockplugOTPForm::TstockplugOTPForm() {
    SetName("stockplugOTPForm");
    SetCaption(_("كلمة المرور لمرة واحدة"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(460, 120);
    PromptLbl.SetName("PromptLbl");
    PromptLbl.SetParent(this);
    // The label keeps the dialog's width (a label fitted to its text would
    // stay at the left edge in Arabic).
    PromptLbl.SetAutoSize(false);
    PromptLbl.SetBounds(8, 8, 444, 24);
    SeiLabelled(OTPEdit, this, "OTPEdit", "كلمة المرور", 40, 444);
    SeiButton(OKBtn, this, "OKBtn", "موافق", 140, 80);
    // The modal result closes the dialog and is what AskOTP compares. Enter presses this button
    // and Escape presses the other, which gives mrCancel.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    SeiButton(CancelBtn, this, "CancelBtn", "الغاء", 300, 80);
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    // The portal's question is a Latin name ("OTP-Sandbox"), which a label
    // lays out left to right by its own letters: right to left it is put
    // at the right, where the dialog's reading starts.
    if (UseRightToLeftAlignment()) PromptLbl.SetAlignment(taRightJustify);
}

TstockplugOTPForm::~TstockplugOTPForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&PromptLbl, &OTPEdit, &OKBtn, &CancelBtn})
        control->SetParent(nullptr);
}

namespace stockplugEInvoice {

// Waits until the dialog is closed. The text is copied out before the form is freed, as the edit
// goes with it. Cancelling gives an empty string, and so does accepting a blank entry, so the
// caller sees both as no password.
std::string AskOTP(const std::string& vPrompt) {
    auto* form = TprmForm::CreateModal<TstockplugOTPForm>();
    form->PromptLbl.SetCaption(vPrompt);
    const bool accepted = form->ShowModal() == mrOk;
    const std::string otp = accepted ? rtl::Trim(form->OTPEdit.Text()) : std::string();
    Application()->FreeForm(form);
    return otp;
}

void InstallOTPQuestion(TvqeSession& vSession) {
    // A handler that is already there is kept, so calling this twice changes nothing and another
    // way of asking can be set beforehand.
    if (!vSession.OnZatcaOTP) vSession.OnZatcaOTP = AskOTP;
}

void RegisterSeed(TSeedItems* vSeeds) {
    // Registering again is harmless: a seed already in the list under this name is left as it is.
    // A null list is ignored.
    if (vSeeds == nullptr || vSeeds->Find(SeedName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, SeedName,
                                                       TprmFormSeed::FormClassOf<TstockplugEInvoiceForm>());
    seed->SetCaption(Caption);
    // These settings decide who meets the screen: it sits in the tools menu after a separator,
    // under the Cards privilege, and at the administrator's level.
    seed->SetParent(stockplugMenu::ToolsMenu);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slAdmin);
    seed->SetOptions(TSeedOptions{doSeparatorBefore});
}

} // namespace stockplugEInvoice
