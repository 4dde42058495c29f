// The journal card TvqeJournalForm and the document form TvqeMunimentForm.

#include "core/screens/vqeDBCtrls.h"

#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <cmath>

namespace {

// The Windows virtual-key code of Shift. MakeReportParams tests it to leave out the kind's report
// extension.
constexpr int VK_SHIFT = 0x10;

// The insert's and select's parameters of the journal and the kind: named
// apart from every column a control may bind.
constexpr std::string_view JournalParam = "FormJournal";
// The same name serves the select's filter and the insert, and is filled by UpdateSelectParams for
// the one and DoBeforePost for the other.
constexpr std::string_view MunimentParam = "FormMuniment";

TSQLName Plain(const std::string& vName) {
    return TSQLName(vName);
}

// The value, or null for 0.
void WriteForeign(TkvcParam* vParam, Int64 vValue) {
    // The statement may have no such parameter: an insert for a record without a journal leaves it
    // out. There is nothing to write then.
    if (vParam == nullptr) return;
    if (vValue == 0)
        vParam->Clear();
    else
        vParam->SetAsInt64(vValue);
}

Currency Money(double vValue) {
    return Currency::FromDouble(vValue);
}

// The seed of a kind's report the user runs: his session's copy, else the
// kind's own print. A kind's own print (an internal seed, no menu entry of
// its own) is part of the kind: whoever was granted the kind runs it from the
// kind's screen, though the reports' privilege it carries keeps it out of his
// session's seeds. A report with a menu entry still needs its own grant.
TSeedItem* KindReportSeed(TvqeSession& vSession, const TCustomMunimentItem* vKind, const std::string& vName) {
    // Capsules() is used without a test, so the caller makes sure that it is not null, as
    // RunReportSeed does.
    if (TSeedItem* granted = vSession.Capsules()->Find(vName)) return granted;
    TSeedItem* shared = prmEngines::SeedList()->Find(vName);
    // The process's seed is used only if it is internal and of user level; any other must have
    // been found in the session above. Even then the user needs the right to the kind itself.
    if (shared == nullptr || !shared->Options().Contains(doInternal) || shared->SecurityLevel() != slUser)
        return nullptr;
    return vSession.IsAllow(vKind) ? shared : nullptr;
}

// Tells the user that he lacks the print or preview right on the kind:
// vMessage names the right, "%s" the kind.
void TellNoRight(const TCustomMunimentItem* vKind, const std::string& vFormCaption, const std::string& vMessage) {
    // A kind that is missing or has no name is replaced by the form's caption, so the message
    // names something the user can see.
    const std::string kind = vKind != nullptr && !vKind->Name().empty() ? vKind->Name() : vFormCaption;
    prmClasses::MsgBox()->MsgError(rtl::Format(vMessage, {kind}));
}

} // namespace

// ---------------------------------------------------------------- TvqeJournalForm

std::string TvqeJournalForm::UserName() {
    TvqeSession* session = ERPSession();
    return session != nullptr ? session->GetUserViewName(FUserID) : std::string();
}

// Takes the larger of the two sides, so it does not matter which one the journal was written on: 0
// and 120 give 120.
Currency TvqeJournalForm::JurElmValue() const {
    return std::max(FJurInfo.Debit, FJurInfo.Credit);
}

// The value divided by the rate, less vAmount: 120 at a rate of 4 less 10 gives 20. A rate of 0
// leaves the value undivided, which also keeps the division from zero.
Currency TvqeJournalForm::JurElmValue(double vRate, Currency vAmount) const {
    if (vRate == 0) return JurElmValue() - vAmount;
    return Money(JurElmValue().ToDouble() / vRate) - vAmount;
}

// What both element sides have in common counts as paid: 100 against 40 gives 40. With either side
// at 0 nothing is paid.
Currency TvqeJournalForm::JurElmPaid() const {
    if (FJurInfo.ElmDebit == 0 || FJurInfo.ElmCredit == 0) return Currency();
    return Money(std::min(FJurInfo.ElmDebit, FJurInfo.ElmCredit));
}

Currency TvqeJournalForm::JurElmPaid(double vRate, Currency vAmount) const {
    const Currency paid = JurElmPaid();
    if (paid < vAmount) return Currency();
    return Money(paid.ToDouble() / (vRate == 0 ? 1 : vRate)) - vAmount;
}

// The absolute difference of the sides, so it is never negative and does not tell which side is
// open: 100 against 40 and 40 against 100 both give 60.
Currency TvqeJournalForm::JurElmRemain() const {
    return Money(std::fabs(FJurInfo.ElmDebit - FJurInfo.ElmCredit));
}

Currency TvqeJournalForm::JurElmRemain(double vRate) const {
    if (vRate == 0) return JurElmRemain();
    return Money(std::fabs(FJurInfo.ElmDebit - FJurInfo.ElmCredit) / vRate);
}

// The last argument tells RemainColor whether anything has been paid yet, which the bare
// difference of the sides does not show.
TColor TvqeJournalForm::JurElmRemainColor() const {
    return vqeDBCtrls::RemainColor(FJurInfo.ElmDebit, FJurInfo.ElmCredit, JurElmPaid() != Currency());
}

TColor TvqeJournalForm::JurElmRemainFontColor() const {
    TColor color = JurElmRemainColor();
    return TColorHelper(color).Opposite();
}

void TvqeJournalForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeDBForm::DoGatherParams(vParams);
    // The whole 64-bit id: journal ids pass 2^31.
    vParams->AddValue("Journal", TValue::From(FJurInfo.ID));
}

// Adds the columns that DoReadCustomData reads, under the same tests of FJournalField and
// FSessionField, so both have to change together. The left joins keep a record that has no journal
// or no session.
void TvqeJournalForm::GatherJournalSQL(TSQLGather& vGather) const {
    const TSQLText table = vGather.DBName(vGather.TableName);
    if (!FJournalField.empty()) {
        // Qualified by the form's table, because the lateral subquery and the joins refer to this
        // column from outside that table.
        const TSQLText journal = table + "." + vGather.DBName(Plain(FJournalField));
        vGather.RegisterField(Plain(FJournalField));
        for (const char* field : {"JurRefID", "JurParent", "JurMuniment", "JurMunNumber", "JurCreateDate",
                                  "JurElmDebit", "JurElmCredit", "JurIsLocked", "AttCount"})
            vGather.RegisterField(Plain(field));
        // The attachments of this record's own journal alone are counted,
        // however many the firm's other journals hold.
        vGather.RegisterJoin("left join lateral (select count(*) as \"AttCount\" from \"Attachments\" where "
                             "\"AttGuid\" = 'Journals' and \"AttRefID\" = " +
                             journal + ") \"JurAtt\" on true");
        // JurID itself is not selected; the id is read from the form's own journal field instead.
        vGather.RegisterJoin("left join \"Journals\" on \"JurID\" = " + journal);
    }
    if (!FSessionField.empty()) {
        vGather.RegisterField(Plain("SesUser"));
        vGather.RegisterJoin("left join \"Sessions\" on \"SesID\" = " + table + "." +
                             vGather.DBName(Plain(FSessionField)));
    }
}

TSQLText TvqeJournalForm::MakeSelectSQL(const TSQLGather& Gather) {
    // The caller's gather is const, so the journal's columns and joins go into a copy and do not
    // pile up when the SQL is made again.
    TSQLGather gather = Gather;
    GatherJournalSQL(gather);
    return TvqeDBForm::MakeSelectSQL(gather);
}

// Without a journal id the column is left out altogether, not written as null, so a default of the
// column can take effect. MakeInsertSQL asks for the column back in either case.
void TvqeJournalForm::DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) {
    if (FJournalField.empty() || FJurInfo.ID == 0) return;
    vFields.push_back(Plain(FJournalField));
    // DoBeforePost binds the value under this same name.
    vValues.push_back(TSQLText::Trusted("?" + std::string(JournalParam)));
}

TSQLText TvqeJournalForm::MakeInsertSQL(const TSQLGather& Gather) {
    std::vector<TSQLName> fields;
    std::vector<TSQLText> values;
    DoGatherInsertValues(fields, values);
    // The returned journal is what DoWriteCustomData reads after the insert, so that the form
    // knows the id that was really stored.
    std::vector<TSQLName> returns;
    if (!FJournalField.empty()) returns.push_back(Plain(FJournalField));
    return Gather.MakeInsertSQL(fields, values, returns);
}

void TvqeJournalForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoBeforePost(vID, Command);
    // Forgets the id kept by an earlier post. Otherwise a failure before DoWriteCustomData would
    // make DoPostError bring back an id that belongs to another record.
    FJournalBeforeInsert.reset();
    WriteForeign(Command.Param(JournalParam), FJurInfo.ID);
}

// Puts back the journal id the form had before the insert, so it does not go on with the id of a
// row that was not saved. If the failure came before that id was replaced, nothing is kept and
// nothing changes.
void TvqeJournalForm::DoPostError(const std::exception& E) {
    TvqeDBForm::DoPostError(E);
    if (FJournalBeforeInsert) FJurInfo.ID = *FJournalBeforeInsert;
    FJournalBeforeInsert.reset();
}

// The user gets a readable text only where DatabaseRefusalText knows the error, and an empty
// string comes back for the rest. The database's own words go to the log, since the readable text
// takes their place.
std::string TvqeJournalForm::DoPostErrorText(const std::exception& E) {
    std::string shown = vqeDBCtrls::DatabaseRefusalText(E.what());
    if (!shown.empty()) prmClasses::LogWriteln("Post " + Name() + " refused: " + E.what());
    return shown;
}

void TvqeJournalForm::DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoReadCustomData(vID, Command);
    if (!FJournalField.empty()) {
        // Create comes first because it fills the whole record; the id and the number of
        // attachments are then read into it, and in the other order would be overwritten.
        FJurInfo = TJournalsRec::Create(Command);
        vqeElements::ReadField(Command.Field(FJournalField), FJurInfo.ID);
        vqeElements::ReadField(Command.Field("AttCount"), FJurInfo._Tag);
    }
    if (!FSessionField.empty()) vqeElements::ReadField(Command.Field("SesUser"), FUserID);
}

void TvqeJournalForm::DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) {
    TvqeDBForm::DoWriteCustomData(vID, Command);
    // Only an insert returns a journal, so posts of existing records stop here.
    if (DBState() != dbsNew || FJournalField.empty()) return;
    // The insert ran without loading its returned row.
    TkvcField* journal = Command.Field(FJournalField);
    // If the field is not there yet, Next moves to the returned row and the field is asked for
    // again.
    if (journal == nullptr && Command.Next()) journal = Command.Field(FJournalField);
    // Kept before the next line overwrites it: the post can still fail after this, and DoPostError
    // then needs the old id.
    FJournalBeforeInsert = FJurInfo.ID;
    vqeElements::ReadField(journal, FJurInfo.ID);
}

// The journal and the user belong to the record shown, so both are emptied with it. Otherwise a
// new record would start with the previous one's journal id and insert it.
void TvqeJournalForm::DoClearData(TprmDBAction Action, bool KeepControls) {
    TvqeDBForm::DoClearData(Action, KeepControls);
    FJurInfo.Clear();
    FUserID = 0;
}

void TvqeJournalForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TvqeDBForm::DoDBStateChanged(OldState, NewState);
    // A new record has no session row to read the user from, so it counts as the current user's.
    // The test for limited users in DoAcceptDBAction compares against this id.
    if (NewState == dbsNew)
        if (TvqeSession* session = ERPSession()) FUserID = session->UserID();
}

// ---------------------------------------------------------------- TvqeMunimentForm

TvqeMunimentItem* TvqeMunimentForm::MunItem() {
    TvqeSession* session = ERPSession();
    // Null without a login or with kind 0, and also when the kind found is of another class, since
    // the cast fails. Callers therefore test the result each time.
    if (session == nullptr || session->LoginUser() == nullptr || GetMuniment() == 0) return nullptr;
    return dynamic_cast<TvqeMunimentItem*>(session->Muniments().GetMunItem(GetMuniment()));
}

void TvqeMunimentForm::DoParamsChanged() {
    TvqeJournalForm::DoParamsChanged();
    // The kind is stored before MunItem is called, because MunItem looks it up by this field.
    FMuniment = prmClasses::ParamAsInteger(Params()->ItemOfName("Muniment"));
    TvqeMunimentItem* item = MunItem();
    if (item == nullptr) return;
    DoMunimentChanged();
    // A form opened for a given record shows that record; only one opened without an "ID" goes
    // straight to a blank one, if the kind asks for it.
    if (!Params()->IsExist("ID") && item->NewAfterOpen()) New();
}

void TvqeMunimentForm::DoParamsUpdated() {
    TvqeJournalForm::DoParamsUpdated();
    // Combined with the present visibility, so the option can hide the button but not bring back
    // one hidden for another reason. DoAcceptDBAction tests the same option for the delete itself.
    if (DoUseDBControls() && DeleteBtn() != nullptr)
        DeleteBtn()->SetVisible(DeleteBtn()->Visible() && vqeDBCtrls::FirmOption("aoptMunAllowDelete"));
}

// The kind is part of the name, so that kinds sharing one form class keep separate defaults: kind
// 12 gives the class name followed by ".12.Defaults".
std::string TvqeMunimentForm::DefaultsProfileName() {
    return ClassName() + "." + std::to_string(FMuniment) + ".Defaults";
}

void TvqeMunimentForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeJournalForm::DoGatherParams(vParams);
    vParams->AddValue("Muniment", TValue::From(FMuniment));
}

// DoBuildLinks and LockJournalClick ask for these two rights by the same strings, so a name
// changed here has to be changed there.
void TvqeMunimentForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqeJournalForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    TPrivilege::Create(vPrivileges, "LockJournal");
    TPrivilege::Create(vPrivileges, "UnlockJournal");
}

void TvqeMunimentForm::DoLoadID(Int64 vID) {
    TvqeJournalForm::DoLoadID(vID);
    // Rebuilt after the load, because the lock link's caption, colour and right depend on whether
    // the loaded journal is locked.
    BuildLinks(DBState());
}

// Keeps the form to records of its own kind. The filter goes in before the inherited call, which
// turns the gather into text, and its parameter is filled by UpdateSelectParams.
TSQLText TvqeMunimentForm::MakeSelectSQL(const TSQLGather& Gather) {
    TSQLGather gather = Gather;
    if (FMuniment != 0 && !FMunimentField.empty())
        gather.FilterCustom(gather.DBName(Plain(FMunimentField)) +
                            TSQLText::Trusted(" = ?" + std::string(MunimentParam)));
    return TvqeJournalForm::MakeSelectSQL(gather);
}

void TvqeMunimentForm::UpdateSelectParams(TkvcSQLCommand& Command) {
    TvqeJournalForm::UpdateSelectParams(Command);
    // With kind 0 or no kind field the select has no such filter, hence the test for the
    // parameter.
    if (TkvcParam* param = Command.Param(MunimentParam)) param->SetAsInteger(FMuniment);
}

// The kind is an Integer of the form, written as a number: the ID queries
// take no parameters.
void TvqeMunimentForm::DoGatherIDSQL(TSQLGather& Gather, TprmIDWay Way) {
    TvqeJournalForm::DoGatherIDSQL(Gather, Way);
    if (FMuniment != 0 && !FMunimentField.empty()) Gather.FilterNumber(Plain(FMunimentField), Int64(FMuniment), "=");
}

// The two vectors run in parallel: a field added to one needs its value at the same place in the
// other. The kind goes in first, then the journal if there is one.
void TvqeMunimentForm::DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) {
    if (!FMunimentField.empty()) {
        vFields.push_back(Plain(FMunimentField));
        vValues.push_back(TSQLText::Trusted("?" + std::string(MunimentParam)));
    }
    TvqeJournalForm::DoGatherInsertValues(vFields, vValues);
}

void TvqeMunimentForm::DoBeforePost(Int64 vID, TkvcSQLCommand& Command) {
    TvqeJournalForm::DoBeforePost(vID, Command);
    // A kind of 0 is written as null, by the rule of WriteForeign.
    WriteForeign(Command.Param(MunimentParam), FMuniment);
}

void TvqeMunimentForm::DoAfterPost(TprmDBState OldState) {
    TvqeJournalForm::DoAfterPost(OldState);
    TvqeMunimentItem* item = MunItem();
    TvqeSession* session = ERPSession();
    // The automatic lock needs a kind that both uses locks and asks for this, and a journal id to
    // lock.
    if (item == nullptr || session == nullptr || !item->UseLock() || !item->AutoLock() || Journal() == 0) return;
    // The journal is locked in the session before JournalLocked runs, since that may print at
    // once.
    session->LockJournal(Journal(), true);
    JournalLocked(true);
}

void TvqeMunimentForm::DoAcceptDBAction(TprmDBAction Action, bool& Accept) {
    TvqeJournalForm::DoAcceptDBAction(Action, Accept);
    // A refusal by the base stands, and actions other than edit and delete get no further test.
    if (!Accept || (Action != pdaEdit && Action != pdaDelete)) return;
    TvqeSession* session = ERPSession();
    const TUserItem* user = session != nullptr ? session->LoginUser() : nullptr;
    // An administrator passes, as does a user whose editing is not limited; a limited one passes
    // only on a record of his own. Without a login the action is refused.
    Accept = user != nullptr && (user->IsAdmin || !user->EditLimited || FUserID == user->ID);
    // A locked journal cannot be edited until it is unlocked.
    if (Accept && Action == pdaEdit) Accept = !JurIsLocked();
    if (Accept && Action == pdaDelete) {
        Accept = vqeDBCtrls::FirmOption("aoptMunAllowDelete");
        // The user is told why his delete does nothing.
        if (!Accept) prmClasses::MsgBox()->MsgError(prmLangs::_("screens->msgMunDeleteNotAllowed"));
    }
}

void TvqeMunimentForm::DoExecuteDBAction(TprmDBAction Action, TprmDBState OldState) {
    TvqeJournalForm::DoExecuteDBAction(Action, OldState);
    // Only the first save of a record counts. OldState tells it apart, so saving a later change
    // neither prints nor opens a new record.
    if (Action != pdaPost || OldState != dbsNew) return;
    TvqeMunimentItem* item = MunItem();
    if (item == nullptr) return;
    if (item->AutoPrint()) DoPrintReport();
    // After the saved record is read again, which the post queued.
    if (item->NewAfterPost()) PostCall([this] { New(); });
}

void TvqeMunimentForm::DoBuildLinks(TprmDBState State) {
    TvqeJournalForm::DoBuildLinks(State);
    // Reset first, so that it stays null for a kind without locks and does not point to a link of
    // the previous build.
    FLockLink = nullptr;
    TvqeMunimentItem* item = MunItem();
    if (item == nullptr || !item->UseLock()) return;
    const bool locked = JurIsLocked();
    // The link offers the opposite of the present state: a locked journal gets the unlock caption,
    // colour and right. It is enabled only while browsing, not during an edit or on a new record.
    FLockLink = RegisterToolLink(std::string(locked ? vqeDBCtrls::UnlockCaption : vqeDBCtrls::LockCaption),
                                 [this](TToolLink*) { LockJournalClick(); }, Int64(0),
                                 State == dbsBrowse && IsAllow(locked ? "UnlockJournal" : "LockJournal"), {}, {},
                                 locked ? vqeDBCtrls::UnlockColor : vqeDBCtrls::LockColor);
}

void TvqeMunimentForm::LockJournalClick() {
    TvqeMunimentItem* item = MunItem();
    TvqeSession* session = ERPSession();
    if (item == nullptr || session == nullptr || !item->UseLock() || Journal() == 0) return;
    // Read once, before anything changes: it picks the right to ask for, the new state to set and
    // whether JournalLocked follows.
    const bool locked = JurIsLocked();
    // What enables the link holds for the click too.
    if (!IsAllow(locked ? "UnlockJournal" : "LockJournal")) return;
    // A held rule, not the absence of one: a missing "Supervisor" denies.
    if (locked && !session->IsAllow("Supervisor")) return;
    if (!prmEngines::MsgOk(vqeDBCtrls::LockConfirmText)) return;
    session->LockJournal(Journal(), !locked);
    // Only locking has follow-up work; false says that the user did it by hand and not the
    // automatic lock after a post.
    if (!locked) JournalLocked(false);
    // Goes to the current record again after locking and unlocking alike. The flag in FJurInfo is
    // not reset by hand when a journal is unlocked.
    GoToID(iwCurrent);
}

// Shared by the manual and the automatic lock, which vAuto tells apart. The flag has to be set
// first: DoPrintReport asks DoGetReportLocked, and with the flag still false a kind that denies
// printing without a lock would refuse its own print.
void TvqeMunimentForm::JournalLocked(bool vAuto) {
    FJurInfo.IsLocked = true;
    DoJournalLocked(vAuto);
    if (TvqeMunimentItem* item = MunItem(); item != nullptr && item->PrintAfterLock()) DoPrintReport();
}

std::string TvqeMunimentForm::DoGetReportName() {
    TvqeMunimentItem* item = MunItem();
    return item != nullptr ? item->ReportName() : std::string();
}

// True means that the report is held back: the kind uses locks, denies printing without one, and
// the journal is not locked yet. Without a kind nothing is held back.
bool TvqeMunimentForm::DoGetReportLocked() {
    TvqeMunimentItem* item = MunItem();
    return item != nullptr && item->UseLock() && !JurIsLocked() && item->DenyPrintWithoutLock();
}

std::shared_ptr<IMiscParams> TvqeMunimentForm::MakeReportParams() {
    TvqeMunimentItem* item = MunItem();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The report finds its record either by the journal, as "JurID", or by the form's own id,
    // under the name of its key column.
    if (DoUseJurID())
        params->AddValue("JurID", TValue::From(Journal()));
    else
        params->AddValue(DBInfo().IDField, TValue::From(ID()));
    params->AddValue("IgnoreAuto", TValue::From(true));
    params->AddValue("Run", TValue::From(true));
    params->AddValue("MunGuid", TValue::From(item != nullptr ? item->Guid() : std::string()));
    params->AddValue("SeedName", TValue::From(GetSeedName()));
    // Holding Shift while the report starts sends an empty extension in place of the kind's own; a
    // form without a kind sends an empty one too.
    const bool extension = item != nullptr && !osDesktop::Desktop().IsKeyDown(VK_SHIFT);
    params->AddValue("_Extension", TValue::From(extension ? item->ReportExt() : std::string()));
    params->AddValue("_IsInternal", TValue::From(true));
    // The hook runs last, so a descendant sees the full set of parameters and can change it.
    DoUpdateReportParams(params);
    return params;
}

// The common end of print, preview and design. It finds the kind's report for this user and runs
// it, or tells him why not; with no report name or no session it does nothing.
void TvqeMunimentForm::RunReportSeed(const std::shared_ptr<IMiscParams>& vParams) {
    const std::string name = DoGetReportName();
    TvqeSession* session = ERPSession();
    if (name.empty() || session == nullptr || session->Capsules() == nullptr) return;
    if (TSeedItem* seed = KindReportSeed(*session, MunItem(), name)) {
        // "Seeds" is added only if the caller has not supplied it, so a given list is kept.
        const std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vParams, "");
        // The seed runs among the user's seeds, wherever it was found.
        if (!params->IsExist("Seeds")) params->GetParam("Seeds")->SetAsObject(session->Capsules());
        (void)seed->Execute(params);
        return;
    }
    // Never silence: the user is told what he lacks.
    const TSeedItem* shared = prmEngines::SeedList()->Find(name);
    if (shared == nullptr)
        prmClasses::MsgBox()->MsgError(rtl::Format(prmLangs::_("msgKindReportMissing"), {name}));
    else
        prmClasses::MsgBox()->MsgError(
            rtl::Format(prmLangs::_("msgNoKindReportRight"), {shared->Caption(), shared->Privilege()}));
}

void TvqeMunimentForm::DoPrintReport() {
    // The lock is tested here and not in PrintClick, so the automatic prints after a post or a
    // lock obey it too. The refusal goes to the log without a message.
    if (DoGetReportLocked()) {
        prmClasses::LogWriteln(std::string("Deny Lock Print"));
        return;
    }
    std::shared_ptr<IMiscParams> params = MakeReportParams();
    params->AddValue("Viewer", TValue::From(std::string("pmrPrintViewer")));
    RunReportSeed(params);
}

void TvqeMunimentForm::DoPreviewReport() {
    if (DoGetReportLocked()) {
        prmClasses::LogWriteln(std::string("Deny Lock Preview"));
        return;
    }
    // The same parameters as for printing, but without "Viewer".
    RunReportSeed(MakeReportParams());
}

// Passes no record id and does not test the lock, since the layout is opened and not a record's
// print.
void TvqeMunimentForm::DoDesignReport() {
    TvqeMunimentItem* item = MunItem();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("DesignReport", TValue::From(true));
    params->AddValue("MunGuid", TValue::From(item != nullptr ? item->Guid() : std::string()));
    params->AddValue("SeedName", TValue::From(GetSeedName()));
    RunReportSeed(params);
}

void TvqeMunimentForm::PreviewClick() {
    // With no saved record or no report name the click does nothing. A missing right, by contrast,
    // is told to the user.
    if (ID() == 0 || DoGetReportName().empty()) return;
    if (!IsAllow("pmrBrowserViewer"))
        TellNoRight(MunItem(), Caption(), prmLangs::_("msgNoPreviewRight"));
    else
        DoPreviewReport();
}

void TvqeMunimentForm::PrintClick() {
    if (ID() == 0 || DoGetReportName().empty()) return;
    if (!IsAllow("pmrPrintViewer"))
        TellNoRight(MunItem(), Caption(), prmLangs::_("msgNoPrintRight"));
    else
        DoPrintReport();
}

void TvqeMunimentForm::DesignClick() {
    // Unlike print and preview this needs no saved record, and a missing right ends it without a
    // message.
    if (IsAllow("Design") && !DoGetReportName().empty()) DoDesignReport();
}

void TvqeMunimentForm::DoGetActivityData(TvqeActivityData& vData) {
    TvqeJournalForm::DoGetActivityData(vData);
    vData.Guid = "Muniments";
    vData.Number = FMuniment;
    TvqeSession* session = ERPSession();
    // The name of the kind is asked for only with a user logged in; otherwise the text stays empty
    // while the kind's number is still given.
    vData.Text = session != nullptr && session->LoginUser() != nullptr ? session->Muniments().GetMunName(FMuniment)
                                                                        : std::string();
}

// One name for each kind and not for each record: kind 12 gives the table's name followed by
// ".12".
std::string TvqeMunimentForm::DoGetDeleteNoteBondName(Int64 /*vID*/) {
    return TableName() + "." + std::to_string(FMuniment);
}

// Shows what is still open and colours it against vTotal, which has to be in the same unit as the
// remainder after its division by vRate. With a total of 100, a remainder of 100 is open, 40 is
// partly paid and 0 is settled.
void TvqeMunimentForm::UpdateRemainEdit(TCustomEdit* vEdit, Currency vTotal, double vRate) {
    if (vEdit == nullptr) return;
    const Currency remain = JurElmRemain(vRate);
    vEdit->SetText(rtl::CurrToStrF(remain, ffFixed, 4));
    TColor color = vqeDBCtrls::RemainOpenColor;
    // Tested before the comparison with vTotal, so a total of 0 with nothing left shows as settled
    // and not as open.
    if (remain == Currency())
        color = vqeDBCtrls::RemainSettledColor;
    else if (remain != vTotal)
        color = vqeDBCtrls::RemainPartColor;
    vEdit->SetColor(color);
    vEdit->Font().SetColor(TColorHelper(color).Opposite());
}
