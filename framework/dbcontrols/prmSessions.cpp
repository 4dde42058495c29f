// Part of the unit prmSessions: the database session.

#include "framework/dbcontrols/prmSessions.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

namespace prmSessions {

std::string ParamText(const IMiscParams& vParams, const std::string& vName) {
    // A missing parameter reads as empty text, so callers cannot tell it from one that is present
    // but empty.
    IParamItem* item = vParams.ItemOfName(vName);
    return item == nullptr ? std::string() : item->GetAsString();
}

bool ParamBool(const IMiscParams& vParams, const std::string& vName) {
    IParamItem* item = vParams.ItemOfName(vName);
    return item != nullptr && item->GetAsBoolean();
}

bool IsRebuildHost(const std::string& vHost) {
    // The comparison is by exact text, and an empty host counts as local. Any other spelling, such
    // as a machine's own name, counts as remote and rules out the automatic rebuild.
    return vHost.empty() || vHost == "localhost" || vHost == "127.0.0.1";
}

} // namespace prmSessions

using prmSessions::ParamBool;
using prmSessions::ParamText;

TprmkvcSession::~TprmkvcSession() {
    // An exception leaving a destructor would end the program, so a failed close is swallowed
    // here.
    try {
        CloseConnection();
    } catch (...) {
        // A connection that fails to close is freed all the same.
    }
}

void TprmkvcSession::DoCreated() {
    (void)GetDB();
    TprmSession::DoCreated();
}

TkvcSQLConnection* TprmkvcSession::GetDB() {
    // The flag, not the pointer, records the attempt: when DoCreateConnection returns null it is
    // not asked again, and every caller must handle a null connection. It is set before the call,
    // so an attempt that throws is not repeated either.
    if (!FDBMade) {
        FDBMade = true;
        FDB = DoCreateConnection();
    }
    return FDB.get();
}

TkvcSQLTransaction* TprmkvcSession::GetTransaction() {
    // The session's own transaction is made on first use and kept until CloseConnection drops it;
    // the next call then makes a new one. A null result is not remembered, so the next call tries
    // again.
    if (FTransaction == nullptr) FTransaction = CreateTransaction();
    return FTransaction.get();
}

std::unique_ptr<TkvcSQLTransaction> TprmkvcSession::CreateTransaction() {
    return DoCreateTransaction();
}

// Each call gives a new transaction owned by the caller, or null when the session has no
// connection object.
std::unique_ptr<TkvcSQLTransaction> TprmkvcSession::DoCreateTransaction() {
    TkvcSQLConnection* db = GetDB();
    return db == nullptr ? nullptr : db->CreateTransaction();
}

std::string TprmkvcSession::GetDatabaseName() {
    TkvcSQLConnection* db = GetDB();
    return db == nullptr ? std::string() : db->Resource();
}

std::string TprmkvcSession::DatabaseTitle() {
    const std::string name = DatabaseName();
    return FDBService ? "[" + name + "]" : name;
}

bool TprmkvcSession::DBConnected() {
    TkvcSQLConnection* db = GetDB();
    return db != nullptr && db->Connected();
}

std::shared_ptr<IMiscParams> TprmkvcSession::DBParams() {
    // The names match those DoConnect and the scriptor methods read, so the bag can be passed
    // straight to them. Without a connection object it is empty, never null.
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    TkvcSQLConnection* db = GetDB();
    if (db == nullptr) return params;
    params->AddValue("DBName", TValue::From(db->Resource()));
    params->AddValue("DBHost", TValue::From(db->Host()));
    params->AddValue("DBPort", TValue::From(db->Port()));
    params->AddValue("DBUserName", TValue::From(db->UserName()));
    params->AddValue("DBPassword", TValue::From(db->Password()));
    return params;
}

// --- connect and disconnect ------------------------------------------------------------------

bool TprmkvcSession::DoConnect(const std::shared_ptr<IMiscParams>& vParams) {
    // A null bag is replaced by an empty one, so the reads below give empty text and false.
    std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
    FDBService = ParamBool(*params, "DBService");
    // The check comes before the connection is touched: if it throws, a connection that was open
    // stays open with its old settings.
    if (!ParamBool(*params, "IgnoreVersion")) CheckVersion(*params);
    TkvcSQLConnection* db = GetDB();
    if (db == nullptr) return false;
    // An open connection is closed before its settings change, so that Open below uses the new
    // ones.
    if (db->Connected()) db->Close();
    db->SetResource(ParamText(*params, "DBName"));
    db->SetHost(ParamText(*params, "DBHost"));
    db->SetPort(ParamText(*params, "DBPort"));
    db->SetUserName(ParamText(*params, "DBUserName"));
    db->SetPassword(ParamText(*params, "DBPassword"));
    // The hook runs after the settings are copied and before Open, the last point at which a
    // descendant can adjust the connection.
    DoBeforeConnect(*params);
    db->Open();
    return true;
}

bool TprmkvcSession::DoDisconnect() {
    // The base class disconnects first and its answer is returned; the database is closed whatever
    // that answer is.
    const bool result = TprmSession::DoDisconnect();
    CloseConnection();
    return result;
}

void TprmkvcSession::CloseConnection() {
    // The transaction came from the connection, so it is released while the connection is still
    // open.
    FTransaction.reset();
    // FDB is read directly because GetDB would make a connection just to close it, and this also
    // runs from the destructor, where a descendant's DoCreateConnection can no longer be reached.
    if (FDB == nullptr || !FDB->Connected()) return;
    FDB->Close();
    FDB->SetHost({});
    // After a close the host and password are empty, so DBParams no longer returns them. Code that
    // needs them must take them before disconnecting, as MakeMasterDB does.
    FDB->SetPassword({});
}

void TprmkvcSession::RunWithStatus(const std::string& vStatus, const std::function<void()>& vProc) {
    prmEngines::ShowStatus(vStatus, this);
    try {
        vProc();
    } catch (...) {
        // The status is hidden on failure too, and the same exception goes on to the caller.
        prmEngines::HideStatus(this);
        throw;
    }
    prmEngines::HideStatus(this);
}

void TprmkvcSession::DoCheckVersion(IMiscParams& vParams) {
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams);
    // No scriptor, or one with no scripts (see CreateScriptor), means there is nothing to check
    // against, and the connection goes ahead.
    if (scriptor == nullptr) return;
    const std::string name = ParamText(vParams, "DBName");
    const std::string host = ParamText(vParams, "DBHost");
    prmClasses::LogTick(rtl::Format("Check Database [%s]", {name}), [&] {
        std::unique_ptr<TDatabaseInfoList> info = scriptor->Check(name);
        // An exception here passes through DoConnect, so the database is not opened.
        if (info->State().Contains(dsInvalid)) throw EprmException("Invalid Database");
        // This compares the whole set: only a state of exactly dsNeedRebuild goes on to a rebuild.
        // An empty set, or dsNeedRebuild together with another state, returns here.
        if (info->State() != TDatabaseInfoStates{dsNeedRebuild}) return;
        // Rebuilding on connect needs both the AutoRebuild parameter and a local host. With
        // AutoRebuild set and the host "db1" the connection is refused with this message.
        if (!ParamBool(vParams, "AutoRebuild") || !prmSessions::IsRebuildHost(host))
            throw EprmException("Need Rebuild On Server");
        RunWithStatus("Rebuilding Database >>> " + name + "{$t-}", [&] {
            if (!scriptor->RebuildDB(name)) throw EprmException("Rebuild Error");
        });
    });
}

// --- commands and SQL -----------------------------------------------------------------------

std::unique_ptr<TkvcSQLCommand> TprmkvcSession::CreateCMD(TkvcSQLTransaction* vTransaction) {
    if (!DBConnected()) return nullptr;
    // A null transaction stands for the session's own one, which is how the overloads without a
    // transaction argument get theirs.
    TkvcSQLTransaction* transaction = vTransaction != nullptr ? vTransaction : GetTransaction();
    return transaction == nullptr ? nullptr : transaction->CreateCommand();
}

bool TprmkvcSession::ExecuteSQL(TkvcSQLTransaction* vTransaction, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(vTransaction);
    // False covers both a closed database and an execution that reports failure.
    if (command == nullptr) return false;
    command->SetSQLText(vSQL);
    return command->Execute(true);
}

bool TprmkvcSession::ExecuteSQL(TkvcSQLTransaction* vTransaction, std::string_view vFormat,
                                const std::vector<FormatArg>& vArgs) {
    // The arguments become part of the statement's text and are not bound, so names and text
    // values must arrive already quoted.
    return ExecuteSQL(vTransaction, rtl::Format(vFormat, vArgs));
}

namespace {

std::string Quoted(const std::string& vName) {
    std::string text = "\"";
    for (const char c : vName) {
        text += c;
        // An inner quote is doubled, as SQL asks in quoted identifiers: a"b becomes "a""b".
        // Quoting also keeps the case of the name significant.
        if (c == '"') text += c;
    }
    return text + "\"";
}

} // namespace

Int64 TprmkvcSession::FirstInteger(const std::string& vSQL) {
    TkvcSQLTransaction* transaction = DBConnected() ? GetTransaction() : nullptr;
    // Zero stands for no connection, no row and a failed execution as well as for a real zero, so
    // callers cannot tell these apart.
    if (transaction == nullptr) return 0;
    // One level of the session transaction, so that an engine that runs no
    // statement outside a transaction (Firebird) answers too.
    Int64 value = 0;
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(vSQL);
            // The value is copied out inside the callback, while the command and its fields still
            // exist.
            if (Command.Execute(true) && !Command.Done()) value = kvFields::ReadAsInt64(Command.Fields()->Items(0));
        },
        false);
    return value;
}

Integer TprmkvcSession::CountTable(const std::string& vTable) {
    // The 64-bit count is narrowed to Integer.
    return static_cast<Integer>(
        FirstInteger(rtl::Format("select count(*) from %s", {prmSQL::GDBName(TSQLName(vTable)).str()})));
}

Int64 TprmkvcSession::MaxID(const std::string& vTable, const std::string& vIDField) {
    // On an empty table Max still returns one row, holding null, so the value read is that of a
    // null field.
    return FirstInteger("select Max(" + Quoted(vIDField) + ") from " + Quoted(vTable));
}

Int64 TprmkvcSession::GetNextIDStep(const std::string& vName, Integer vStep) {
    TkvcSQLConnection* db = GetDB();
    // Without a connection object the answer is 0, which callers must not take for a new key.
    return db == nullptr ? 0 : db->NextID(vName, vStep);
}

void TprmkvcSession::SetUserVariable(const std::string& vName, const Variant& vValue) {
    SetUserVariable(nullptr, vName, vValue);
}

void TprmkvcSession::SetUserVariable(TkvcSQLTransaction* vTransaction, const std::string& vName,
                                     const Variant& vValue) {
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD(vTransaction);
    if (command == nullptr) return;
    // RDB$SET_CONTEXT and the one-row table rdb$database belong to Firebird; the USER_SESSION
    // namespace keeps the variable for the life of the attachment. The name and value are bound,
    // so they need no quoting.
    command->SetSQLText("select RDB$SET_CONTEXT(?Session, ?Name, ?Value) from rdb$database");
    kvFields::WriteAsString(command->Param("Session"), "USER_SESSION");
    kvFields::WriteAsString(command->Param("Name"), vName);
    command->Param("Value")->SetValue(vValue);
    (void)command->Execute(true);
}

void TprmkvcSession::TRExecute(const prmDB::TTRCommandProc& vProc) {
    TkvcSQLTransaction* transaction = GetTransaction();
    // Without a transaction vProc is not run and nothing is reported, so code that depends on its
    // effects must check the connection first.
    if (transaction != nullptr) prmDB::TRExecute(*transaction, vProc, false);
}

void TprmkvcSession::TRExecute(const prmDB::TTRTransactionProc& vProc) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction != nullptr) prmDB::TRExecute(*transaction, vProc, false);
}

// --- rows as JSON ----------------------------------------------------------------------------

std::unique_ptr<TJSONArray> TprmkvcSession::LookupTableData(const TSQLGather& vGather) {
    TkvcSQLTransaction* transaction = GetTransaction();
    // Null means the session could not ask at all.
    if (transaction == nullptr || !DBConnected()) return nullptr;
    return prmDB::LookupData(*transaction, vGather);
}

bool TprmkvcSession::LookupTableData(const TSQLGather& vGather,
                                     const std::function<void(TJSONArray* Value)>& vProc) {
    std::unique_ptr<TJSONArray> rows = LookupTableData(vGather);
    // No connection and no rows both give false without calling vProc.
    if (rows == nullptr || rows->Count() == 0) return false;
    // The array stays owned here and is freed on return, so vProc must copy what it wants to keep.
    vProc(rows.get());
    return true;
}

namespace {

// vProc with the row when there is one, the row freed in every case.
bool WithRow(std::unique_ptr<TJSONObject> vRow, const std::function<void(TJSONObject* Value)>& vProc) {
    // A null row covers a closed database as well as a missing record. Otherwise the row lives
    // only until this function returns, even when vProc throws, so vProc must not keep the
    // pointer.
    if (vRow == nullptr) return false;
    vProc(vRow.get());
    return true;
}

} // namespace

std::unique_ptr<TJSONObject> TprmkvcSession::LookupTableRow(const std::string& vTable, const std::string& vIDField,
                                                            Int64 vID) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || !DBConnected()) return nullptr;
    return prmDB::LookupRow(*transaction, TSQLName(vTable), TSQLName(vIDField), vID);
}

std::unique_ptr<TJSONObject> TprmkvcSession::LookupTableRow(const std::string& vTable, const std::string& vIDField,
                                                            std::string_view vUID) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || !DBConnected()) return nullptr;
    return prmDB::LookupRow(*transaction, TSQLName(vTable), TSQLName(vIDField), vUID);
}

std::unique_ptr<TJSONObject> TprmkvcSession::LookupTableRow(const std::string& vTable, const std::string& vIDField,
                                                            const std::string& vNumberField, Int64 vID,
                                                            Integer vNumber) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr || !DBConnected()) return nullptr;
    return prmDB::LookupRow(*transaction, TSQLName(vTable), TSQLName(vIDField), TSQLName(vNumberField), vID, vNumber);
}

bool TprmkvcSession::LookupTableRow(const std::string& vTable, const std::string& vIDField, Int64 vID,
                                    const std::function<void(TJSONObject* Value)>& vProc) {
    return WithRow(LookupTableRow(vTable, vIDField, vID), vProc);
}

bool TprmkvcSession::LookupTableRow(const std::string& vTable, const std::string& vIDField, std::string_view vUID,
                                    const std::function<void(TJSONObject* Value)>& vProc) {
    return WithRow(LookupTableRow(vTable, vIDField, vUID), vProc);
}

// --- databases -------------------------------------------------------------------------------

std::unique_ptr<TprmCustomScriptor> TprmkvcSession::CreateScriptor(IMiscParams& vParams) {
    std::unique_ptr<TprmCustomScriptor> scriptor = DOCreateScriptor();
    if (scriptor == nullptr) return nullptr;
    // The parameters go in before DoPrepareScriptor, so that the hook can choose its scripts by
    // them.
    scriptor->Params()->Merge(&vParams);
    DoPrepareScriptor(*scriptor);
    // A scriptor left without scripts is dropped, so callers need only the null test to learn that
    // there is nothing to run.
    if (scriptor->Count() == 0) return nullptr;
    return scriptor;
}

void TprmkvcSession::CreateDB(IMiscParams& vParams) {
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams);
    const std::string name = ParamText(vParams, "DBName");
    // A missing scriptor or an empty name makes this a silent no-op, and the scriptor's own result
    // is not passed on.
    if (scriptor != nullptr && !name.empty()) (void)scriptor->CreateDB(name);
}

void TprmkvcSession::CreateSlaveDB(IMiscParams& vParams) {
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams);
    const std::string name = ParamText(vParams, "DBName");
    if (scriptor != nullptr && !name.empty()) (void)scriptor->CreateSlaveDB(name, ParamText(vParams, "DBSlaveName"));
}

void TprmkvcSession::RebuildDB(IMiscParams& vParams) {
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams);
    if (scriptor == nullptr) return;
    const std::string name = ParamText(vParams, "DBName");
    // A rebuild asked for directly skips the state, host and AutoRebuild tests of DoCheckVersion.
    // A failure is thrown inside RunWithStatus, so the status is hidden before the caller sees it.
    RunWithStatus("Rebuilding Database >>> " + name + "{$t-}", [&] {
        if (!scriptor->RebuildDB(name)) throw EprmException("Rebuild Error");
    });
}

void TprmkvcSession::RoundDB(IMiscParams& vParams) {
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(vParams);
    const std::string name = ParamText(vParams, "DBName");
    const std::string templateName = ParamText(vParams, "Template");
    // Both the database and the template name are required; if either is empty nothing happens.
    if (scriptor != nullptr && !name.empty() && !templateName.empty()) (void)scriptor->RoundDB(name, templateName);
}

void TprmkvcSession::MakeMasterDB() {
    if (!Connected() || !DBConnected()) return;
    // The name and parameters are taken while connected, because disconnecting clears the host and
    // password. The steps below depend on this order.
    const std::string name = DatabaseName();
    std::shared_ptr<IMiscParams> params = DBParams();
    std::unique_ptr<TprmCustomScriptor> scriptor = CreateScriptor(*params);
    if (scriptor == nullptr) return;
    // The check uses the open connection, so it must come before Disconnect. Any mode other than
    // dmNone leaves the database as it is and the session connected; otherwise the session is
    // disconnected before the scriptor works on the database by name, and it is not reconnected
    // here.
    if (scriptor->Check(*GetDB())->Mode() != dmNone) return;
    (void)Disconnect();
    (void)scriptor->MakeMasterdDB(name);
}
