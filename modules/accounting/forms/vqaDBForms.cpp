// The form bases of the accounting documents.

#include "modules/accounting/forms/vqaDBForms.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesNotices.h"
#include "modules/accounting/agent/vqaClassesParsers.h"
#include "modules/accounting/grids/vqaGridsCash.h"
#include "modules/accounting/grids/vqaGridsVouItems.h"

#include "modules/documents/vqrClasses.h"

#include "core/model/vqeClasses.h"
#include "core/screens/vqeSelectModel.h"
#include "core/session/vqe.h"
#include "core/session/vqeElements.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlUnicode.h"

namespace {

// Gives the accounting document forms their shared behaviour, in a general layer and a voucher
// layer on top of it. The general layer limits queries to the account levels of the session, loads
// the currencies and refreshes the hidden-lines state after loading, reading and state changes.
// The voucher layer reads stored line counts along with the document and compares them with the
// lines grid; a difference blocks preview and print, and for users who are not administrators also
// edit and delete. When posting, the grid's totals go into the command's parameters, and the
// e-mail and SMS notices follow once the post is done.
TSQLName Plain(const std::string& vName) {
    return TSQLName(vName);
}

// The name-blind comparison of an event name.
bool SameEvent(const std::string& vName, std::string_view vEvent) {
    return rtl::SameText(vName, std::string(vEvent));
}

// Shared by the refusals to edit, delete, preview and print, so they all give the same message.
void ShowHiddenBands() {
    (void)prmClasses::MsgBox()->MsgError(prmLangs::_(std::string(vqaDBForms::MsgHiddenBands)));
}

} // namespace

namespace vqaDBForms {

// Returns a reference to a static that is created on first use, so a viewer can be installed by
// assigning to the result, even during start-up of another unit. Until then the entry is empty.
TShowAuditsProc& ShowVouAuditsEntry() {
    static TShowAuditsProc entry;
    return entry;
}

TShowAuditsProc& ShowPayAuditsEntry() {
    static TShowAuditsProc entry;
    return entry;
}

// False when no viewer is installed, else the viewer's own answer.
bool DoShowVouAudits(Int64 vID) {
    return ShowVouAuditsEntry() ? ShowVouAuditsEntry()(vID) : false;
}

bool DoShowPayAudits(Int64 vID) {
    return ShowPayAuditsEntry() ? ShowPayAuditsEntry()(vID) : false;
}

} // namespace vqaDBForms

// ============================================================================
// TvqaMunimentForm
// ============================================================================

TvqaMunimentItem* TvqaMunimentForm::AccMunItem() {
    // Null when the current kind is not an accounting one, so callers have to test the result.
    return dynamic_cast<TvqaMunimentItem*>(MunItem());
}

void TvqaMunimentForm::ViewVoucherClick(TObject* /*Sender*/) {
    TAccAgent* agent = vqaClasses::AccAgent();
    // Without an agent or a journal number there are no vouchers to look up, and the click does
    // nothing.
    if (agent == nullptr || Journal() == 0) return;
    vqaClasses::ShowJurVouchers(*agent, Journal(), Muniment(), ID());
}

void TvqaMunimentForm::ViewVouAuditsClick(TObject* /*Sender*/) {
    (void)vqaDBForms::DoShowVouAudits(ID());
}

void TvqaMunimentForm::ViewPayAuditsClick(TObject* /*Sender*/) {
    (void)vqaDBForms::DoShowPayAudits(ID());
}

// The hidden-lines state depends on the data just loaded, so it is refreshed after the inherited
// step. The same holds for the end of reading and for a change of state below.
void TvqaMunimentForm::DoLoadID(Int64 vID) {
    TvqrMunimentForm::DoLoadID(vID);
    UpdateHiddenItems();
}

void TvqaMunimentForm::DoEndReadingData(Int64 vID) {
    TvqrMunimentForm::DoEndReadingData(vID);
    UpdateHiddenItems();
}

void TvqaMunimentForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqrMunimentForm::DoDBStateChanged(OldState, NewState);
    UpdateHiddenItems();
}

// A form that names no account field is not restricted at all, and neither is one without a
// session.
void TvqaMunimentForm::RestrictToLevels(TSQLGather& vGather) {
    const std::string field = AccountField();
    if (field.empty()) return;
    if (TvqeSession* session = ERPSession()) session->AppendElmLevels(Plain(field), Plain(AccountTable()), vGather);
}

TSQLText TvqaMunimentForm::MakeSelectSQL(const TSQLGather& Gather) {
    // The caller's gather is const, so the restriction goes into a copy.
    TSQLGather gather = Gather;
    RestrictToLevels(gather);
    return TvqrMunimentForm::MakeSelectSQL(gather);
}

void TvqaMunimentForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqrMunimentForm::DoGatherIDSQL(Gather, Way);
    // Moving between documents needs the same restriction as the select itself; otherwise a step
    // to the next one could land on an id that the select then does not return. Other ways of
    // finding an id are left as the inherited step made them.
    if (Way == iwFirst || Way == iwLast || Way == iwNext || Way == iwPrior || Way == iwCurrent)
        RestrictToLevels(Gather);
}

void TvqaMunimentForm::DoMunimentChanged() {
    TvqrMunimentForm::DoMunimentChanged();
    // The currencies are loaded once. When the list is already filled, a later change of kind
    // keeps both it and the default currency.
    if (!CurArr.empty()) return;
    TAccAgent* agent = vqaClasses::AccAgent();
    if (agent == nullptr) return;
    agent->InitCurrencies(CurArr);
    Integer id = 0;
    // The kind's own default currency comes first, and the user's option is used when there is
    // none. With a kind default of 0 and a user option of 3, currency 3 is looked up.
    if (TvqaMunimentItem* kind = AccMunItem()) id = kind->DefCur();
    if (id == 0) id = agent->UserOptions.Curr;
    const TCurInf currency = CurArr.Lookup(id);
    FDefCur.ID = currency.ID;
    FDefCur.Name = currency.Name;
    FDefCur.Code = currency.Code;
    FDefCur.Equ = currency.Equ;
}

// ============================================================================
// TvqaVouchersForm
// ============================================================================

TvqaVouchersForm::TvqaVouchersForm() {
    // These column names are set in the constructor so that they are in place before the inherited
    // code works with the journal, session and kind of a voucher.
    FJournalField = "VouJournal";
    FSessionField = "VouSession";
    FMunimentField = "VouMuniment";
}

TVoucherMuniment* TvqaVouchersForm::VouMunItem() {
    return dynamic_cast<TVoucherMuniment*>(MunItem());
}

// A kind that is not a voucher kind counts as state 0. State 2 is the one DoGatherInsertValues
// looks for.
Integer TvqaVouchersForm::VouHoldState() {
    TVoucherMuniment* kind = VouMunItem();
    return kind != nullptr ? kind->HoldState() : 0;
}

std::string TvqaVouchersForm::VouIsHoldStr() const {
    return vqe::HoldStr(FVouIsHold);
}

TColor TvqaVouchersForm::VouIsHoldColor() const {
    return TColor(vqe::HoldColor(FVouIsHold));
}

void TvqaVouchersForm::DoParamsChanged() {
    TvqaMunimentForm::DoParamsChanged();
}

void TvqaVouchersForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaMunimentForm::DoGatherParams(vParams);
    // The default currency is filled by DoMunimentChanged, so these entries carry real values only
    // after a kind has been set.
    vParams->AddValue("CurID", TValue::From(FDefCur.ID));
    vParams->AddValue("CurName", TValue::From(FDefCur.Name));
    vParams->AddValue("CurEqu", TValue::From(FDefCur.Equ));
}

void TvqaVouchersForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqaMunimentForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The collection may be null, and both additions below need it.
    if (vPrivileges == nullptr) return;
    for (const char* name : vqaDBForms::VoucherFieldPrivileges)
        TPrivilege::Create(vPrivileges, name);
    vqrImportWizards().EnumPrivileges(vSeedItem, vPrivileges);
}

// The grid can be set before or after this runs. If it is not there yet, BindItemsGrid does
// nothing here and SetItemsGrid binds it later.
void TvqaVouchersForm::InitDBInfo(TprmDBInfo& Info) {
    TvqaMunimentForm::InitDBInfo(Info);
    Info.TableName = "Vouchers";
    Info.IDField = "VouID";
    BindItemsGrid(Info);
}

// Adds the columns that DoReadCustomData looks up by name, so the two have to change together. In
// the count of user lines a null automatic flag counts as not automatic: of 6 lines with 2 flagged
// and 1 null, 4 are counted.
TSQLText TvqaVouchersForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    for (const char* field : {"VouCreateDate", "VouIsHold", "VonfCount", "VonfItemCount"})
        gather.RegisterField(Plain(field));
    // A left join, so that a voucher without a row in VouInfo is still returned.
    gather.RegisterJoin("left join \"VouInfo\" on \"VonfMaster\" = \"VouID\"");
    // The stored lines the user entered, without the counter lines a grid of
    // pairs makes itself and never shows.
    gather.RegisterField("(select count(*) from \"VouItems\" u where u.\"ItmMaster\" = " +
                             gather.DBName(gather.TableName) + ".\"VouID\" and not coalesce(u.\"ItmIsAuto\", false))",
                         {}, false, Plain("VouUserCount"));
    return TvqaMunimentForm::MakeSelectSQL(gather);
}

void TvqaVouchersForm::DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) {
    TvqaMunimentForm::DoGatherInsertValues(vFields, vValues);
    // A voucher of a kind whose hold state is 2 is born held.
    vFields.push_back(Plain("VouIsHold"));
    // Fields and values are matched by position, so each added field needs its value added in the
    // same step. The value is one of two fixed literals and takes no parameter.
    vValues.push_back(TSQLText::Trusted(VouHoldState() == 2 ? "true" : "false"));
}

// The totals that are stored with the voucher. DoBeforePost fills a parameter of the same name for
// each of these five, so a name added here needs a value there.
void TvqaVouchersForm::DoGatherSQL(TSQLGather& Gather) {
    TvqaMunimentForm::DoGatherSQL(Gather);
    for (const char* field : {"VouCount", "VouDebit", "VouCredit", "VouAccDebit", "VouAccCredit"})
        Gather.RegisterField(Plain(field));
}

void TvqaVouchersForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqaMunimentForm::DoReadCustomData(vID, Command);
    // The members are cleared before reading, so that nothing of the previous voucher stays when a
    // column brings no value.
    FVouCreateDate = 0;
    FVouIsHold = false;
    FVouCount = 0;
    vqeElements::ReadField(Command.Fields()->Find("VouCreateDate"), FVouCreateDate);
    vqeElements::ReadField(Command.Fields()->Find("VouIsHold"), FVouIsHold);
    vqeElements::ReadField(Command.Fields()->Find("VonfCount"), FVouCount);
    FVouUserCount = 0;
    vqeElements::ReadField(Command.Fields()->Find("VouUserCount"), FVouUserCount);
}

void TvqaVouchersForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqaMunimentForm::DoClearData(Action, KeepControls);
}

// DoBeforePost writes the count and totals of the lines in the grid. Posting from a grid that
// shows part of the voucher would store figures for that part, which is why hidden lines refuse
// the edit. The test comes after the inherited step and can turn its acceptance into a refusal.
void TvqaVouchersForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TvqaMunimentForm::DoAcceptDBAction(Action, Accept);
    if (Action != pdaEdit && Action != pdaDelete) return;
    // Said whatever the earlier steps decided.
    if (!IsAdminUser() && IsHiddenItems()) {
        ShowHiddenBands();
        Accept = false;
    }
}

void TvqaVouchersForm::DoAfterPost(TprmDBState OldState) {
    TvqaMunimentForm::DoAfterPost(OldState);
    TVoucherMuniment* kind = VouMunItem();
    TAccAgent* agent = vqaClasses::AccAgent();
    // Notices need a voucher kind, the agent and a stored id; if one is missing the post stands
    // and nothing is sent.
    if (kind == nullptr || agent == nullptr || ID() == 0) return;
    // Read before anything is sent: queueing an e-mail may make the agenda's
    // e-mail kind and reload the session's kinds, which frees this one.
    const Integer kindID = kind->ID();
    const Integer emailAccount = kind->EmailAccount();
    const Integer emailTemplate = kind->EmailTemplate();
    const Integer smsTemplate = kind->SMSTemplate();
    // From here on the kind is not touched again; the SMS call too works from the values copied
    // above.
    vqaClasses::SendEmails(*agent, kindID, ID(), ID(), emailAccount, emailTemplate);
    vqaClasses::SendSMS(*agent, kindID, ID(), ID(), smsTemplate);
}

void TvqaVouchersForm::DoBuildLinks(TprmDBState State) {
    TvqaMunimentForm::DoBuildLinks(State);
    // Report, archive and audit links go with browsing, where the document is stored and
    // unchanged, while the model link goes with a new or edited one, since it fills the lines
    // grid. In any other state both flags are false.
    const bool browsing = State == dbsBrowse;
    const bool editing = State == dbsNew || State == dbsEdit;
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink(
        "تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
    (void)RegisterToolLink(
        "طباعة", [this](TToolLink*) { PrintClick(); }, Int64(0), browsing);
    // The label and its link share the test, so a user without the privilege does not see an empty
    // heading.
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel("ارشفة");
        (void)RegisterToolLink(
            "المرفقات", [this](TToolLink*) { AttachmentsClick(nullptr); }, Int64(0), browsing);
    }
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink(
        "نموذج", [this](TToolLink*) { ModelClick(nullptr); }, Int64(0), editing);
    (void)RegisterToolLink(
        "السند", [this](TToolLink*) { ViewVoucherClick(nullptr); }, Int64(0), browsing);
    TvqeSession* session = ERPSession();
    // This privilege is asked of the session, not of the form as for the archives above, and the
    // session may be null.
    if (session != nullptr && session->IsAllow("Supervisor"))
        (void)RegisterToolLink(
            "سجل العمليات", [this](TToolLink*) { ViewVouAuditsClick(nullptr); }, Int64(0), browsing);
}

void TvqaVouchersForm::DoPreviewReport() {
    // Unlike edit and delete, this has no exception for administrators: a report on a voucher with
    // hidden lines is refused to everyone. Printing below follows the same rule.
    if (IsHiddenItems()) return ShowHiddenBands();
    TvqaMunimentForm::DoPreviewReport();
}

void TvqaVouchersForm::DoPrintReport() {
    if (IsHiddenItems()) return ShowHiddenBands();
    TvqaMunimentForm::DoPrintReport();
}

// ---- the lines grid

void TvqaVouchersForm::SetItemsGrid(TvqaVouItemsGrid* vGrid) {
    FItemsGrid = vGrid;
    // The form's database information may already have been set up without a grid, so the binding
    // is repeated for the new one.
    BindItemsGrid(DBInfo());
}

void TvqaVouchersForm::BindItemsGrid(TprmDBInfo& Info) {
    if (FItemsGrid == nullptr) return;
    FItemsGrid->SetReadOnly(ReadOnly());
    // The lines grid becomes the default control of the form, and it takes over the form's
    // read-only state at the moment of binding.
    Info.DefaultControl = FItemsGrid;
}

void TvqaVouchersForm::DoMunimentChanged() {
    TvqaMunimentForm::DoMunimentChanged();
    if (FItemsGrid == nullptr) return;
    // The inherited step has filled the currencies by now. The grid gets them before the kind, so
    // they are in place when it reacts to the new kind.
    FItemsGrid->CurArr = CurArr;
    FItemsGrid->SetMuniment(Muniment());
}

void TvqaVouchersForm::DoParamsUpdated() {
    TvqaMunimentForm::DoParamsUpdated();
    // A line number passed by the caller is followed only while browsing, so that an update of the
    // parameters during an edit does not move the user off the current line.
    if (DBState() != dbsBrowse || FItemsGrid == nullptr || !Params()->IsExist("Number")) return;
    FItemsGrid->GoToNumber(prmClasses::ParamAsInteger(Params()->ItemOfName("Number")));
}

void TvqaVouchersForm::DoEndReadingData(Int64 vID) {
    TvqaMunimentForm::DoEndReadingData(vID);
    // The inherited step has just refreshed the hidden-lines state, so the colour must be set
    // after it. Red warns that the grid does not show the whole voucher.
    if (FItemsGrid != nullptr) FItemsGrid->SetIndicatorFontColor(IsHiddenItems() ? clRed : clNone);
}

void TvqaVouchersForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqaMunimentForm::DoDBStateChanged(OldState, NewState);
    if (FItemsGrid != nullptr) FItemsGrid->SetIndicatorFontColor(IsHiddenItems() ? clRed : clNone);
}

// Lines are hidden when the stored count differs from the count in the grid: 5 stored and 3 shown
// gives true. For a grid of user lines the automatic ones are left out, so a voucher of 6 lines, 3
// of them automatic, is complete with 3 shown. Without a grid there is nothing to compare and the
// answer is false.
bool TvqaVouchersForm::DoCheckHiddenItems() {
    if (FItemsGrid == nullptr) return false;
    // A grid of the user's lines only: those are what it must show all of.
    const bool userLines = dynamic_cast<TvqaUserLinesGrid*>(FItemsGrid) != nullptr;
    return (userLines ? FVouUserCount : FVouCount) != FItemsGrid->EditedCount();
}

void TvqaVouchersForm::InitPostValidators() {
    TvqaMunimentForm::InitPostValidators();
    if (FItemsGrid != nullptr) FItemsGrid->InitPostValidators();
}

void TvqaVouchersForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqaMunimentForm::DoBeforePost(vID, Command);
    // These starting values are what gets written when the form has no lines grid, so the
    // parameters are filled in either case.
    Integer count = 0;
    Currency debit, credit;
    TBalance own;
    if (FItemsGrid != nullptr) {
        count = FItemsGrid->EditedCount();
        debit = FItemsGrid->TotalDebit();
        credit = FItemsGrid->TotalCredit();
        own = FItemsGrid->VouAccountDebitCredit();
    }
    kvFields::WriteAsInteger(Command.Param("VouCount"), count);
    kvFields::WriteAsCurrency(Command.Param("VouDebit"), debit);
    kvFields::WriteAsCurrency(Command.Param("VouCredit"), credit);
    kvFields::WriteAsCurrency(Command.Param("VouAccDebit"), own.Debit);
    kvFields::WriteAsCurrency(Command.Param("VouAccCredit"), own.Credit);
}

void TvqaVouchersForm::ModelClick(TObject* /*Sender*/) {
    if (FItemsGrid == nullptr) return;
    const Int64 chosen = vqeSelectModel::DoSelectModel("Voucher", 0);
    // 0 means that no model was chosen.
    if (chosen == 0) return;
    TvqeSession* session = ERPSession();
    TkvcSQLTransaction* transaction = session != nullptr ? session->Transaction() : nullptr;
    if (transaction == nullptr) return;
    std::string guid, name, data;
    bool found = false;
    // The fields are copied into local strings inside the call, because the command is not
    // available after it. The flag tells a missing row from a model whose texts are empty.
    session->TRExecute([&](TkvcSQLCommand& Command) {
        Command.SetSQLText("select \"MdlGuid\", \"MdlName\", \"MdlData\" from \"Models\" where \"MdlID\" = ?ID");
        kvFields::WriteAsInt64(Command.Param("ID"), chosen);
        if (Command.Execute(true) && !Command.Done()) {
            found = true;
            guid = kvFields::ReadAsString(Command.Field("MdlGuid"));
            name = kvFields::ReadAsString(Command.Field("MdlName"));
            data = kvFields::ReadAsString(Command.Field("MdlData"));
        }
    });
    if (!found) return;
    // Only a stored model of the voucher kind.
    std::unique_ptr<TvqeModel> model = vqeModels().CreateModel(guid, name, data);
    // The cast gives null for a model of another kind and also when no model was created, and the
    // grid then keeps its lines.
    if (const auto* voucher = dynamic_cast<const TVouModel*>(model.get())) FItemsGrid->LoadFromModel(*voucher);
}

// The inherited handling comes first for every event; the rest deals with inserting an account and
// needs both a grid and parameters.
void TvqaVouchersForm::ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                                    bool& Handled) {
    TvqaMunimentForm::ProcessEvent(EventName, Params, Handled);
    if (!SameEvent(EventName, vqaDBForms::EventInsertAccount) || FItemsGrid == nullptr || !Params) return;
    TvqaVouItemsGrid& grid = *FItemsGrid;
    // The empty row after the last line.
    Integer row = grid.RowCount();
    // Searching from the bottom passes over the trailing empty rows but leaves gaps between filled
    // lines alone. With 5 rows of which the first 3 are filled, it stops at index 3, the fourth
    // row.
    while (row > 0 && grid.Columns()->GetIsEmpty(row - 1))
        --row;
    // The column setters below take no row and write to the active one, so the row has to be
    // chosen first.
    grid.SetActiveRow(row);
    grid.AccountCol->SetAsData64(prmClasses::ParamAsInt64(Params->ItemOfName("ID")));
    grid.AccountCol->SetAsString(prmClasses::ParamAsString(Params->ItemOfName("Name")));
    const Currency value = prmClasses::ParamAsCurrency(Params->ItemOfName("Value"));
    const Currency zero;
    // The sign picks the side: a positive value goes to credit, a negative one to debit without
    // its sign. A value of -150 gives debit 150 and credit 0. The other side is set to zero each
    // time, so a line does not carry both.
    if (value > zero) {
        grid.CurCreditCol->SetAsCurrency(value);
        grid.CurDebitCol->SetAsCurrency(zero);
    } else if (value < zero) {
        grid.CurDebitCol->SetAsCurrency(zero - value);
        grid.CurCreditCol->SetAsCurrency(zero);
    } else {
        grid.CurDebitCol->SetAsCurrency(zero);
        grid.CurCreditCol->SetAsCurrency(zero);
    }
}
