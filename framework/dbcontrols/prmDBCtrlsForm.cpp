// The data form of unit prmDBCtrls: TprmDBForm and its record machine.

#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/engines/prmEngines.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include "base/db/kvcCommons.h"

#include "platform/os/osDesktop.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlThreads.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkControls.h"

namespace {

constexpr Word VK_CONTROL = 0x11;
constexpr Word VK_PRIOR = 0x21; // PageUp
constexpr Word VK_NEXT = 0x22;  // PageDown
constexpr Word VK_UP = 0x26;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_C = 0x43;
constexpr Word VK_F3 = 0x72;
constexpr Word VK_F9 = 0x78;

using prmDBCtrls::TScopeEnd;

// The engine whose tables version their rows (TkvcPGConnection's name).
constexpr std::string_view PostgreSQLEngine = "PostgreSQL";

// A timing entry of the log, ended also when the scope is left by an
// exception.
class TFormTick {
public:
    explicit TFormTick(std::function<std::string()> vTitle) : FTitle(std::move(vTitle)) { prmClasses::LogBeginTick(); }
    ~TFormTick() {
        try {
            prmClasses::LogEndTick(FTitle());
        } catch (const std::exception& e) {
            kvcCommons::LogFailure(std::string("Cannot log the data form's timing: ") + e.what());
        }
    }
    TFormTick(const TFormTick&) = delete;
    TFormTick& operator=(const TFormTick&) = delete;

private:
    std::function<std::string()> FTitle;
};

} // namespace

// ---------------------------------------------------------------- row versions

namespace prmDBCtrls {

std::string RecordChangedText() {
    const std::string text = prmLangs::_(MsgRecordChanged);
    // Without the text in the store the look-up gives the key back, whole
    // or without its section.
    if (text.empty() || text == MsgRecordChanged || text == MsgRecordChanged.substr(MsgRecordChanged.find('>') + 1))
        return "The record was changed by another user: reload it";
    return text;
}

bool HasRowVersion(TkvcSQLTransaction& vTransaction, const TSQLText& vTable) {
    const TkvcSQLConnection* connection = vTransaction.Connection();
    // An empty name would make the look-up itself fail.
    if (connection == nullptr || connection->EngineName() != PostgreSQLEngine || vTable.empty() || vTable == "\"\"")
        return false;
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select c.relkind::text from pg_class c where c.oid = to_regclass(?RelName)");
    command->Param("RelName")->SetAsString(vTable.str());
    if (!command->Execute(true)) return false;
    const std::string kind = command->Fields()->Items(0)->GetAsText();
    return kind == "r" || kind == "p"; // a table or a partitioned one
}

std::optional<std::string> ReadRowVersion(TkvcSQLTransaction& vTransaction, const TSQLText& vTable,
                                          const TSQLText& vIDField, Int64 vID, bool vLock) {
    const TSQLText sql = prmSQL::FormatSQL(vLock ? TSQLText("select xmin::text from %s where %s = ?RowID for update")
                                                 : TSQLText("select xmin::text from %s where %s = ?RowID"),
                                           {vTable, vIDField});
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql.str());
    command->Param("RowID")->SetAsInt64(vID);
    if (!command->Execute(true)) return std::nullopt;
    return command->Fields()->Items(0)->GetAsText();
}

std::string RowValuesText(TkvcSQLCommand& vCommand, const std::vector<std::string>& vFields) {
    std::string text;
    // Each value as its name, then "-" (no such field), "0" (null) or its
    // length and text: two rows give one text only for equal values.
    const auto add = [&text](const std::string& vName, TkvcField* vField) {
        text += std::to_string(vName.size()) + ':' + vName;
        if (vField == nullptr) {
            text += '-';
        } else if (vField->GetIsNull()) {
            text += '0';
        } else {
            const std::string value = vField->GetAsText();
            text += std::to_string(value.size()) + ':' + value;
        }
        text += ';';
    };
    if (vFields.empty()) {
        if (TkvcFields* fields = vCommand.Fields())
            for (TkvcField* field : *fields)
                add(field->GetName(), field);
    } else {
        for (const std::string& name : vFields)
            add(name, vCommand.Field(name));
    }
    return text;
}

} // namespace prmDBCtrls

TprmDBForm::TprmDBForm() {
    SetKeyPreview(true);
}

TprmDBForm::~TprmDBForm() {
    TThread::RemoveQueuedEvents(this);
}

void TprmDBForm::Loaded() {
    TprmForm::Loaded();
    if (FInfoMade) return;
    FInfoMade = true;
    FSQLGather.Clear();
    InitDBInfo(FDBInfo);
    if (!TCustomControlHelper(*this).DesigningState()) MakeCommands();
}

void TprmDBForm::MakeCommands() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    FSelectCMD = transaction->CreateCommand();
    FInsertCMD = transaction->CreateCommand();
    FUpdateCMD = transaction->CreateCommand();
    FDeleteCMD = transaction->CreateCommand();
}

void TprmDBForm::PostCall(std::function<void()> fn) {
    TThread::Queue(this, std::move(fn));
}

// ---------------------------------------------------------------- controls

void TprmDBForm::CollectControls(const TWinControl* vParent, std::vector<TControl*>& vControls) {
    for (int i = 0; i < vParent->ControlCount(); ++i) {
        TControl* control = vParent->Controls(i);
        vControls.push_back(control);
        if (auto* inner = dynamic_cast<const TWinControl*>(control)) CollectControls(inner, vControls);
    }
}

std::vector<TControl*> TprmDBForm::OwnedControls() const {
    std::vector<TControl*> result;
    CollectControls(this, result);
    return result;
}

std::vector<std::pair<TControl*, ISQLCommand*>> TprmDBForm::SQLControls() const {
    std::vector<std::pair<TControl*, ISQLCommand*>> result;
    for (TControl* control : OwnedControls())
        if (auto* intf = dynamic_cast<ISQLCommand*>(control)) result.emplace_back(control, intf);
    return result;
}

void TprmDBForm::UpdateReadOnly(bool Value) {
    for (auto& [component, intf] : SQLControls())
        intf->UpdateReadOnly(Value);
}

void TprmDBForm::HitDBControlsState(TprmDBState State) {
    for (TControl* control : OwnedControls())
        if (auto* listener = dynamic_cast<IDBControl*>(control)) listener->DBStateChanged(State);
}

void TprmDBForm::FocuseDefaultControl() {
    TWinControl* control = FDBInfo.DefaultControl;
    if (control == nullptr || !Visible() || !control->Visible() || !control->Enabled()) return;
    control->SetFocus();
    DoFocuseDefaultControl();
}

void TprmDBForm::ClearData(TprmDBAction Action) {
    if (osDesktop::Desktop().IsKeyDown(VK_CONTROL)) {
        DoClearData(Action, true);
    } else {
        for (auto& [component, intf] : SQLControls()) {
            bool accept = true;
            DoAcceptClearData(component, intf, Action, accept);
            if (accept) intf->ClearData();
        }
        DoClearData(Action, false);
    }
    FCustomData.clear();
}

void TprmDBForm::ReadData(Int64 vID, TkvcSQLCommand& Command) {
    auto controls = SQLControls();
    for (auto& [component, intf] : controls) {
        const std::string field = intf->GetDBField();
        if (field.empty() || field == prmDBCtrls::CustomField) continue;
        if (field.find('@') != std::string::npos)
            intf->ReadData(vID, &Command, nullptr);
        else
            intf->ReadData(vID, &Command, Command.Field(field));
    }
    if (TkvcFields* fields = Command.Fields())
        for (TkvcField* field : *fields)
            FCustomData[field->GetName()] = field->GetAsText();
    DoReadCustomData(vID, Command);
    for (auto& [component, intf] : controls)
        if (intf->GetDBField().empty()) intf->ReadData(vID, nullptr, nullptr);
}

void TprmDBForm::WriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) {
    for (auto& [component, intf] : SQLControls()) {
        const std::string field = intf->GetDBField();
        if (First && !field.empty()) {
            TkvcParam* param = nullptr;
            if (field.find('@') == std::string::npos && field != prmDBCtrls::CustomField)
                param = Command.Params().Param(field) ? Command.Param(field) : nullptr;
            intf->WriteData(vID, &Command, param, vTransaction);
        } else if (!First && field.empty()) {
            intf->WriteData(vID, &Command, nullptr, vTransaction);
        }
    }
    DoWriteData(vID, Command, First, vTransaction);
}

// ---------------------------------------------------------------- SQL

TSQLText TprmDBForm::DBIDField() const {
    return prmSQL::GDBName(TSQLName(FDBInfo.IDField));
}
TSQLText TprmDBForm::DBTableName() const {
    return prmSQL::GDBName(TSQLName(FDBInfo.TableName));
}

void TprmDBForm::GatherSQL(TSQLGather& Gather) {
    Gather.Clear();
    Gather.Create(TSQLName(FDBInfo.TableName));
    Gather.RegisterField(TSQLName(FDBInfo.IDField), true);
    std::vector<std::string> registered{FDBInfo.IDField};
    for (auto& [component, intf] : SQLControls())
        for (const std::string& part : prmDBCtrls::SplitFields(intf->GetDBField())) {
            if (part.empty() || part == prmDBCtrls::CustomField) continue;
            if (std::find(registered.begin(), registered.end(), part) != registered.end()) continue;
            registered.push_back(part);
            Gather.RegisterField(TSQLName(part));
        }
    DoGatherSQL(Gather);
}

TSQLText TprmDBForm::MakeOPSQL(TprmDBOperation Operation) {
    TSQLGather gather;
    GatherSQL(gather);
    switch (Operation) {
    case doSelect:
        return MakeSelectSQL(gather);
    case doInsert:
        return MakeInsertSQL(gather);
    case doUpdate:
        return MakeUpdateSQL(gather);
    case doDelete:
        return MakeDeleteSQL(gather);
    }
    return {};
}

void TprmDBForm::InitDB() {
    if (FDBInit) return;
    if (!FSelectCMD) MakeCommands();
    if (!FSelectCMD) return; // no transaction yet: nothing can be built against it
    FDBInit = true;
    GatherSQL(FSQLGather);
    FSelectCMD->SetSQLText(MakeSelectSQL(FSQLGather).View());
    FInsertCMD->SetSQLText(MakeInsertSQL(FSQLGather).View());
    FUpdateCMD->SetSQLText(MakeUpdateSQL(FSQLGather).View());
    FDeleteCMD->SetSQLText(MakeDeleteSQL(FSQLGather).View());
}

std::unique_ptr<TkvcSQLCommand> TprmDBForm::CreateCMD(TprmDBOperation Operation) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot create the command of \"" + Name() + "\": no transaction");
    return transaction->CreateCommand(MakeOPSQL(Operation).str());
}

TSQLText TprmDBForm::GetSelectIDSQL(TprmIDWay Way) {
    if (Way == iwNew) return GetNewIDSQL();
    TSQLGather gather(TSQLName(FDBInfo.TableName));
    const TSQLName id(FDBInfo.IDField);
    gather.RegisterField(id);
    switch (Way) {
    case iwFirst:
        gather.RegisterOrder(id, false);
        break;
    case iwLast:
        gather.RegisterOrder(id, true);
        break;
    case iwNext:
        gather.FilterNumber(id, FID, ">");
        gather.RegisterOrder(id, false);
        break;
    case iwPrior:
        gather.FilterNumber(id, FID, "<");
        gather.RegisterOrder(id, true);
        break;
    case iwCurrent:
        gather.FilterNumber(id, FID, "=");
        break;
    default:
        break;
    }
    DoGatherIDSQL(gather, Way);
    gather.RegisterLimit(1);
    return gather.MakeSelectSQL();
}

std::optional<Int64> TprmDBForm::QueryID(TprmIDWay Way) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return std::nullopt;
    const TSQLText sql = GetSelectIDSQL(Way);
    if (sql.empty()) return std::nullopt;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql.str());
    std::optional<Int64> result;
    RunInTransaction(*transaction, [&] {
        if (command->Execute(true) && command->Fields() != nullptr && command->Fields()->Count() > 0)
            result = command->Fields()->Items(0)->GetAsInt64();
    });
    return result;
}

void TprmDBForm::RunInTransaction(TkvcSQLTransaction& vTransaction, const std::function<void()>& vWork) {
    vTransaction.Start();
    try {
        vWork();
    } catch (...) {
        RollbackAfterFailure(vTransaction);
        throw;
    }
    EndReading(vTransaction);
}

// The statement's error is the one to report: a rollback that fails after it
// (the session was lost and reconnected, which ended the transaction) only
// goes to the log.
void TprmDBForm::RollbackAfterFailure(TkvcSQLTransaction& vTransaction) noexcept {
    try {
        const TkvcConnection* connection = vTransaction.Connection();
        if (vTransaction.Active() && (connection == nullptr || connection->StartCount() > 0))
            vTransaction.Rollback();
        else if (vTransaction.Active())
            vTransaction.SetActive(false);
    } catch (const std::exception& e) {
        kvcCommons::LogFailure(std::string("Cannot roll back the data form's transaction: ") + e.what());
    }
}

// A read commits, unless one of its statements failed: then only a rollback
// can end the transaction.
void TprmDBForm::EndReading(TkvcSQLTransaction& vTransaction) {
    if (vTransaction.Failed())
        vTransaction.Rollback();
    else
        vTransaction.Commit();
}

std::optional<Int64> TprmDBForm::SelectID(TprmIDWay Way) {
    switch (Way) {
    case iwCurrent:
        return FID;
    case iwDelete:
        if (std::optional<Int64> prior = QueryID(iwPrior)) return prior;
        return QueryID(iwNext);
    default:
        if (std::optional<Int64> found = QueryID(Way)) return found;
        if (std::optional<Int64> current = QueryID(iwCurrent)) return current;
        return Int64(0);
    }
}

// ---------------------------------------------------------------- loading

bool TprmDBForm::BeginLoadingData() {
    const bool wasClear = !FLoadingData;
    FLoadingData = true;
    return wasClear;
}

bool TprmDBForm::EndLoadingData() {
    FLoadingData = false;
    return true;
}

bool TprmDBForm::LoadID(Int64 vID) {
    const TFormTick tick([this, vID] { return rtl::Format("Loading %s [%d]", {ClassName(), vID}); });
    InitDB();
    FLoadingData = true;
    FLoadingID = vID;
    TScopeEnd done([this] {
        FLoadingData = false;
        FLoadingID = 0;
    });
    if (!Cancel()) return false;
    if (!FSelectCMD || Transaction() == nullptr) return false;
    try {
        return ReadRecord(vID);
    } catch (...) {
        RecoverFailedLoad(vID);
        throw;
    }
}

bool TprmDBForm::Versioned(TkvcSQLTransaction& vTransaction) {
    if (!FVersioned) FVersioned = prmDBCtrls::HasRowVersion(vTransaction, DBTableName());
    return *FVersioned;
}

std::optional<std::string> TprmDBForm::CurrentRowVersion(TkvcSQLTransaction& vTransaction, Int64 vID, bool vLock) {
    if (Versioned(vTransaction))
        return prmDBCtrls::ReadRowVersion(vTransaction, DBTableName(), DBIDField(), vID, vLock);
    // No row version: the row's values as the form's select reads them.
    if (!FSelectCMD) return std::nullopt;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(FSelectCMD->SQL().Text());
    command->Param(TSQLName(FDBInfo.IDField).ParamName())->SetAsInt64(vID);
    UpdateSelectParams(*command);
    if (!command->Execute(true)) return std::nullopt;
    return prmDBCtrls::RowValuesText(*command);
}

bool TprmDBForm::ReadRecord(Int64 vID) {
    TkvcSQLTransaction& transaction = *Transaction();
    bool found = false;
    RunInTransaction(transaction, [&] {
        // The version is read before the row: a change committed in between
        // makes the post refuse the row, never overwrite the change.
        std::optional<std::string> version;
        if (Versioned(transaction))
            version = prmDBCtrls::ReadRowVersion(transaction, DBTableName(), DBIDField(), vID, false);
        FSelectCMD->Close();
        FSelectCMD->Param(TSQLName(FDBInfo.IDField).ParamName())->SetAsInt64(vID);
        UpdateSelectParams(*FSelectCMD);
        found = FSelectCMD->Execute(true);
        if (!found) return;
        if (!Versioned(transaction)) version = prmDBCtrls::RowValuesText(*FSelectCMD);
        ReadData(vID, *FSelectCMD);
        FVersionID = vID;
        FRowVersion = std::move(version);
    });
    return found;
}

void TprmDBForm::RecoverFailedLoad(Int64 vID) noexcept {
    // The controls hold part of vID's record now: a post would write it
    // into the record ID names.
    if (FID != 0 && FID != vID) {
        try {
            FLoadingID = FID;
            if (ReadRecord(FID)) return;
        } catch (const std::exception& e) {
            kvcCommons::LogFailure("Cannot read the record of \"" + Name() + "\" again: " + e.what());
        }
    }
    ClearRecord();
}

void TprmDBForm::ClearRecord() noexcept {
    FID = 0;
    FSaveID = 0;
    FVersionID = 0;
    FRowVersion.reset();
    try {
        DoLoadID(0);
    } catch (const std::exception& e) {
        kvcCommons::LogFailure("Cannot tell \"" + Name() + "\" that it holds no record: " + e.what());
    }
    // Every control, Ctrl held or not: none keeps a value of another record.
    for (auto& [component, intf] : SQLControls()) {
        try {
            intf->ClearData();
        } catch (const std::exception& e) {
            kvcCommons::LogFailure("Cannot clear \"" + component->Name() + "\": " + e.what());
        }
    }
    try {
        DoClearData(pdaNone, false);
    } catch (const std::exception& e) {
        kvcCommons::LogFailure("Cannot clear the data of \"" + Name() + "\": " + e.what());
    }
    FCustomData.clear();
}

void TprmDBForm::CheckRowVersion(TkvcSQLTransaction& vTransaction) {
    if (FVersionID != FID || !FRowVersion) return;
    const std::optional<std::string> now = CurrentRowVersion(vTransaction, FID, true);
    if (now != FRowVersion) throw Exception(prmDBCtrls::RecordChangedText());
}

void TprmDBForm::SetID(Int64 vID) {
    if (vID == FID) return;
    if (vID <= 0) {
        FID = 0;
        FSaveID = 0;
        DoLoadID(0);
        ClearData(pdaNone);
        return;
    }
    DoStartReadingData(vID);
    TScopeEnd done([this, vID] { DoEndReadingData(vID); });
    if (FDBState == dbsNew || LoadID(vID)) {
        FSaveID = FID;
        FID = vID;
        DoLoadID(vID);
    }
}

void TprmDBForm::DBLoadID(Int64 vID) {
    SetID(vID);
    if (FID == 0) Last(true);
}

void TprmDBForm::CMDBLoad(TprmIDWay Way) {
    if (Way == iwCurrent) {
        LoadID(FID);
        DoLoadID(FID);
    } else {
        SetID(SelectID(Way).value_or(0));
    }
}

void TprmDBForm::GoToID(TprmIDWay Way) {
    PostCall([this, Way] { CMDBLoad(Way); });
}

// ---------------------------------------------------------------- state

void TprmDBForm::CMDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    HitDBControlsState(NewState);
    if (NewState == dbsNew) FocuseDefaultControl();
    DoDBStateChanged(OldState, NewState);
}

void TprmDBForm::DBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    PostCall([this, OldState, NewState] { CMDBStateChanged(OldState, NewState); });
}

void TprmDBForm::SetDBState(TprmDBState Value) {
    if (Value == FDBState) return;
    const TprmDBState old = FDBState;
    FDBState = Value;
    DBStateChanged(old, Value);
}

// ---------------------------------------------------------------- actions

void TprmDBForm::New() {
    if (!ReadOnly() && FDBState == dbsBrowse) ExecuteDBAction(pdaNew);
}

void TprmDBForm::Edit() {
    if (ReadOnly() || FLoadingData || FDBState != dbsBrowse) return;
    ExecuteDBAction(FID == 0 ? pdaNew : pdaEdit);
}

void TprmDBForm::Post() {
    if (TprmDBStateHelper::IsEditing(FDBState)) ExecuteDBAction(pdaPost);
}

bool TprmDBForm::AcceptDBAction(TprmDBAction Action) {
    bool accept = (Action == pdaNew || Action == pdaEdit || Action == pdaDelete) ? !ReadOnly() : true;
    if (accept) DoAcceptDBAction(Action, accept);
    TkvcSQLTransaction* transaction = Transaction();
    return accept && transaction != nullptr && transaction->Connection() != nullptr &&
           transaction->Connection()->Connected();
}

void TprmDBForm::ExecuteDBAction(TprmDBAction Action) {
    if (ReadOnly() || !AcceptDBAction(Action)) return;
    const TprmDBState old = FDBState;
    switch (Action) {
    case pdaNew:
        if (FID != 0) ClearData(pdaNew);
        FDBState = dbsNew;
        {
            const rtl::TScopeFail restore([this, old]() noexcept { FDBState = old; });
            GoToID(iwNew);
            DBStateChanged(old, dbsNew);
        }
        break;
    case pdaEdit:
        SetDBState(dbsEdit);
        break;
    case pdaPost:
        InitPostValidators();
        if (!prmEngines::Validator()->Validate()) return;
        DoPostData(old);
        SetDBState(dbsBrowse);
        DoAfterPost(old);
        if (FDBState == dbsBrowse) GoToID(iwCurrent);
        break;
    case pdaNone:
    case pdaDelete:
        break;
    }
    DoExecuteDBAction(Action, old);
}

void TprmDBForm::DoPostData(TprmDBState OldState) {
    const bool inserting = OldState == dbsNew;
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(inserting ? doInsert : doUpdate);
    TkvcSQLTransaction* transaction = command->Transaction();
    transaction->Start();
    const TFormTick tick([this] { return rtl::Format("Post %s", {Name()}); });
    const Int64 oldVersionID = FVersionID;
    std::optional<std::string> oldVersion = FRowVersion;
    try {
        // A record another user changed or deleted since it was read is not
        // overwritten; its row stays locked until the post ends.
        if (!inserting) CheckRowVersion(*transaction);
        command->Param(TSQLName(FDBInfo.IDField).ParamName())->SetAsInt64(FID);
        WriteData(FID, *command, true, transaction);
        DoBeforePost(FID, *command);
        command->Execute(false);
        // A statement that wrote no row (a rule or trigger dropped it) saved nothing.
        if (command->GetRowsChanged() == 0)
            throw Exception(
                rtl::Format("Cannot save record %d of \"%s\": the database changed no row", {FID, FDBInfo.TableName}));
        DoWriteCustomData(FID, *command);
        WriteData(FID, *command, false, transaction);
        // The version this post leaves, for a post that follows without a load.
        FRowVersion = CurrentRowVersion(*transaction, FID, false);
        FVersionID = FID;
        transaction->Commit();
    } catch (const std::exception& e) {
        FVersionID = oldVersionID;
        FRowVersion = std::move(oldVersion);
        RollbackAfterFailure(*transaction);
        DoPostError(e);
        if (std::string shown = DoPostErrorText(e); !shown.empty()) throw Exception(shown);
        throw;
    }
}

bool TprmDBForm::DoBeforeDelete(Int64 /*vID*/) {
    return prmEngines::MsgWarning(MsgDeleteText);
}

void TprmDBForm::Delete() {
    if (ReadOnly() || !AcceptDBAction(pdaDelete) || FDBState != dbsBrowse || FID == 0) return;
    if (!DoBeforeDelete(FID)) return;
    InitDB();
    TkvcSQLTransaction* transaction = FDeleteCMD->Transaction();
    transaction->Start();
    try {
        FDeleteCMD->Close();
        FDeleteCMD->Param(TSQLName(FDBInfo.IDField).ParamName())->SetAsInt64(FID);
        FDeleteCMD->Execute(false);
        DoAfterDelete(FID);
        transaction->Commit();
    } catch (...) {
        RollbackAfterFailure(*transaction);
        throw;
    }
    GoToID(iwDelete);
}

bool TprmDBForm::Cancel() {
    if (!TprmDBStateHelper::IsEditing(FDBState)) return true;
    if (!prmEngines::MsgWarning(MsgCancelText)) return false;
    const TprmDBState old = FDBState;
    FDBState = dbsBrowse;
    if (old == dbsNew) {
        if (FSaveID != 0)
            SetID(FSaveID);
        else
            Last(true);
    } else {
        GoToID(iwCurrent);
    }
    FocuseDefaultControl();
    DBStateChanged(old, dbsBrowse);
    return true;
}

// ---------------------------------------------------------------- navigation

void TprmDBForm::First() {
    if (CanNavigate() && Cancel()) GoToID(iwFirst);
}

void TprmDBForm::Last(bool vForce) {
    if ((vForce || CanNavigate()) && Cancel()) GoToID(iwLast);
}

void TprmDBForm::Next() { Step(iwNext); }

void TprmDBForm::Prior() { Step(iwPrior); }

// In new or edit a step only cancels; it moves in browse.
void TprmDBForm::Step(TprmIDWay Way) {
    if (!CanNavigate()) return;
    if (TprmDBStateHelper::IsEditing(FDBState))
        (void)Cancel();
    else
        GoToID(Way);
}

void TprmDBForm::SelectNumber() {
    if (!CanNavigate() || FDBState != dbsBrowse) return;
    Int64 number = 0;
    DoSelectNumber(number);
    if (number == 0) return;
    SetID(number);
    if (FID != number) prmEngines::MsgError(MsgNotFound);
}

void TprmDBForm::IDToClipbord() {
    if (FDBState != dbsBrowse || FID == 0) return;
    osDesktop::Desktop().SetClipboardData(osDesktop::CF_UNICODETEXT, rtl::Utf8ToUtf16LEBytes(std::to_string(FID)));
}

// ---------------------------------------------------------------- form

void TprmDBForm::DoParamsUpdated() {
    TprmForm::DoParamsUpdated();
    InitDB();
    if (FDBState != dbsBrowse || prmClasses::ParamAsBoolean(Params()->ItemOfName("CustomLoading"))) return;
    IParamItem* item = Params()->ItemOfName("ID");
    if (item == nullptr) {
        Last(true);
        return;
    }
    const Int64 id = prmClasses::ParamAsInt64(item);
    if (FID != 0 && FID == id) {
        if (!Starting()) GoToID(iwCurrent);
    } else if (id != 0) {
        PostCall([this] { DBLoadID(prmClasses::ParamAsInt64(Params()->ItemOfName("ID"))); });
    } else {
        Last(true);
    }
}

void TprmDBForm::DoStartUp() {
    TprmForm::DoStartUp();
    UpdateReadOnly(ReadOnly());
    FocuseDefaultControl();
    const Int64 id = prmClasses::ParamAsInt64(Params()->ItemOfName("ID"));
    if (id != 0 && id != FID) prmEngines::MsgStop(MsgIDNotFound, "[%d]", {id});
}

void TprmDBForm::DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) {
    TprmForm::DoGatherParams(vParams);
    vParams->AddValue("ID", TValue::From(FID));
}

bool TprmDBForm::ValidateClose(Integer vCloseMode) {
    if (!TprmForm::ValidateClose(vCloseMode)) return false;
    return TprmDBStateHelper::IsEditing(FDBState) ? Cancel() : true;
}

void TprmDBForm::PostAction(TprmDBAction Action) {
    switch (Action) {
    case pdaNew:
        PostCall([this] { New(); });
        break;
    case pdaPost:
        PostCall([this] { Post(); });
        break;
    default:
        break;
    }
}

void TprmDBForm::PostDBMessage(Cardinal vMsg) {
    switch (vMsg) {
    case CM_DBNEW:
        PostCall([this] { New(); });
        break;
    case CM_DBEDIT:
        PostCall([this] { Edit(); });
        break;
    case CM_DBPOST:
        PostCall([this] { Post(); });
        break;
    case CM_DBDELETE:
        PostCall([this] { Delete(); });
        break;
    case CM_DBCANCEL:
        PostCall([this] { (void)Cancel(); });
        break;
    default:
        break;
    }
}

void TprmDBForm::KeyDown(Word& Key, TShiftState Shift) {
    TprmForm::KeyDown(Key, Shift);
    if (Key == 0) return;
    if (Shift == TShiftState{ssCtrl, ssShift}) {
        switch (Key) {
        case VK_PRIOR:
            Last(false);
            break;
        case VK_NEXT:
            First();
            break;
        case VK_UP:
            Prior();
            break;
        case VK_DOWN:
            Next();
            break;
        case VK_DELETE:
            Delete();
            break;
        case VK_C:
            IDToClipbord();
            break;
        default:
            return;
        }
        Key = 0;
    } else if (Key == VK_F3 && Shift == TShiftState{ssShift}) {
        SelectNumber();
    } else if (Key == VK_F9 && Shift.Empty()) {
        PostAction(FDBState == dbsBrowse ? pdaNew : pdaPost);
        Key = 0;
    } else if (Key == VK_F9 && Shift == TShiftState{ssShift} && TprmDBStateHelper::IsEditing(FDBState)) {
        PostCall([this] { (void)Cancel(); });
        Key = 0;
    }
}
