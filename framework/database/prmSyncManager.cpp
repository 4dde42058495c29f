// The replication run: checks, run registration, the two directions and the
// slave's log clean-up.
#include "framework/database/prmSyncManager.h"

#include "framework/database/prmDBProcessed.h"
#include "framework/objects/prmClassesEncoding.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "base/db/kvcPostgre.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"

#include <chrono>
#include <utility>

// Runs one replication between a master and a slave database and records it in both. Sync connects
// and starts both transactions, lets Check refuse unsuitable pairs, takes a per-slave lock and
// hands the slave's last run number and tag to DoSync. DoSync numbers a new run, replays the
// master's log on the slave, then the slave's log on the master, deletes the slave log rows it
// handled and stores the run's tag. The log rows are turned into table work by sync items, which
// are made on demand and kept until Finish clears them. The two transactions are shared by all
// steps, so a failure anywhere rolls back whatever is still open on both sides.
const char* const cSyncActionNames[3] = {"Insert", "Update", "Delete"};

namespace {

constexpr const char* cSystemTable = "System";
constexpr const char* cSystemPrefix = "Sys";
constexpr const char* cSystemSection = "System";
constexpr Integer cRunMode = 100;
// Log rows deleted per statement.
constexpr size_t cDeleteBatch = 500;

// Quotes the fixed names used in this file; a quote inside the name is not doubled, unlike in
// prmSyncItems::QuotedName.
std::string Q(const char* Name) {
    return std::string("\"") + Name + "\"";
}

std::string IDText(Int64 Value) {
    return std::to_string(Value);
}

// A missing field and a null one both read as 0, so a 0 sync id or master id in a TLogRow means
// that the log held none.
Int64 FieldInt64(TkvcSQLCommand& Command, const char* Name) {
    TkvcField* field = Command.Field(Name);
    return field == nullptr || field->GetIsNull() ? 0 : kvFields::ReadAsInt64(field);
}

// One "SyncLogs" row as the run reads it.
struct TLogRow {
    // Filled by ApplySlaveLogs alone, which needs it to delete the row later; Code, in turn, is
    // filled by ApplyMasterLogs alone, for the conflict check.
    Int64 ID = 0;
    std::string Guid;
    std::string Action;
    std::string Code;
    Int64 SyncID = 0;
    Int64 SyncMaster = 0;
};

} // namespace

// --- the sync scriptor -----------------------------------------------------------------------------

bool TprmSyncScriptor::Sync() {
    // Without a registered manager class nothing is run and the answer is false, the same as for a
    // run that failed with a message.
    const TDBSyncManagerClass managerClass = SyncManagerClass();
    if (managerClass == nullptr) return false;
    std::unique_ptr<TDBSyncManager> manager = managerClass->Create(*this);
    return manager->Sync();
}

std::unique_ptr<TDBSyncManager> TprmSyncScriptor::CreateSyncManager() {
    return DoCreateSyncManager();
}

std::unique_ptr<TDBSyncManager> TprmSyncScriptor::DoCreateSyncManager() {
    return nullptr;
}

// --- routines -----------------------------------------------------------------------------------------

namespace prmSyncManager {

// Takes the newest row by descending number and reads just that one. Both results stay 0 when
// there is no run yet, so callers need no separate test for a first run.
void GetSyncInfo(TkvcSQLTransaction& vTransaction, Int64& vSyncID, Int64& vFinal) {
    vSyncID = 0;
    vFinal = 0;
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
        "select " + Q("SyncID") + ", " + Q("SyncFinal") + " from " + Q("Syncs") + " order by " + Q("SyncID") + " desc");
    if (!command->Execute(true) || command->Done()) return;
    vSyncID = FieldInt64(*command, "SyncID");
    vFinal = FieldInt64(*command, "SyncFinal");
}

void UpdateSyncFinal(TkvcSQLTransaction& vTransaction, Int64 vSyncID, Int64 vFinal) {
    vTransaction.Execute("update " + Q("Syncs") + " set  " + Q("SyncFinal") + " = " + IDText(vFinal) + " where " +
                         Q("SyncID") + " = " + IDText(vSyncID));
}

TSyncAction ActionToSyncAction(const std::string& vAction) {
    // The first letter alone decides, in either case: "Insert", "i" and "INS" all give saInsert.
    // Empty text becomes '\0' and so ends in the exception like an unknown letter, which stops the
    // run instead of skipping a change.
    switch (vAction.empty() ? '\0' : vAction[0]) {
    case 'I':
    case 'i':
        return saInsert;
    case 'U':
    case 'u':
        return saUpdate;
    case 'D':
    case 'd':
        return saDelete;
    default:
        throw EprmException("Invalid Action");
    }
}

// Stores the values under the names that CreateMasterConnection later looks up, so it has to run
// before a manager is constructed for the parameters to take effect.
void ReadMasterParams(TprmCustomScriptor& vScriptor, TkvcSQLTransaction& vSlave) {
    std::unique_ptr<TprmCustomDBIni> ini = vScriptor.CreateDBIni(vSlave, cSystemTable, cSystemPrefix);
    for (const char* ident : {"MasterName", "MasterHost", "MasterPort", "MasterUserName"})
        vScriptor.Params()->AddValue(ident, TValue::From(ini->ReadString(cSystemSection, ident, "")));
    // The password is kept encrypted in the table; an empty one is passed on as empty and never
    // reaches the decryption.
    const std::string stored = ini->ReadString(cSystemSection, "MasterPassword", "");
    vScriptor.Params()->AddValue("MasterPassword",
                                 TValue::From(stored.empty() ? std::string() : prmClasses::prmTextDecrypt(stored)));
}

} // namespace prmSyncManager

// --- the manager -----------------------------------------------------------------------------------

TDBSyncManager::TDBSyncManager(TprmCustomScriptor* vScriptor)
    : FDBSyncItems(std::make_unique<TDBSyncItems>(this)), FScriptor(vScriptor) {
    // The connections come before the transactions made on them, and they take their settings from
    // the scriptor's parameters at this moment: changing a parameter afterwards does not alter
    // this manager.
    FSrcConn = CreateMasterConnection();
    FDstConn = CreateSlaveConnection();
    FSrcTrans = FScriptor->CreateTransaction(*FSrcConn);
    FDstTrans = FScriptor->CreateTransaction(*FDstConn);
    FTables = FScriptor->Root()->EnumClassing("Table");
}

TDBSyncManager::~TDBSyncManager() {
    // The items go first because they hold commands made on the transactions; each transaction
    // then goes before its connection. Another order would leave objects pointing at something
    // already freed.
    FDBSyncItems.reset();
    FTables.reset();
    FSrcTrans.reset();
    FSrcConn.reset();
    FDstTrans.reset();
    FDstConn.reset();
}

std::unique_ptr<TkvcSQLConnection> TDBSyncManager::CreateConnection(const std::string& vPrefix,
                                                                    const std::string& vDatabaseKey) {
    // A parameter that does not exist counts as empty text, so a missing port or password is no
    // error here and shows up, if at all, when connecting.
    const auto param = [this](const std::string& Name) {
        IParamItem* item = Params()->ItemOfName(Name);
        return item == nullptr ? std::string() : item->GetAsString();
    };
    std::unique_ptr<TkvcSQLConnection> connection = FScriptor->CreateConnection();
    // The database name has a key of its own because it does not follow one pattern: prefix
    // "Master" gives "MasterHost" and "MasterPort" with "MasterName", prefix "DB" gives "DBHost"
    // and "DBPort" with "DBName".
    connection->SetResource(param(vDatabaseKey));
    connection->SetHost(param(vPrefix + "Host"));
    connection->SetPort(param(vPrefix + "Port"));
    connection->SetUserName(param(vPrefix + "UserName"));
    connection->SetPassword(param(vPrefix + "Password"));
    return connection;
}

std::unique_ptr<TkvcSQLConnection> TDBSyncManager::CreateMasterConnection() {
    return CreateConnection("Master", "MasterName");
}

std::unique_ptr<TkvcSQLConnection> TDBSyncManager::CreateSlaveConnection() {
    return CreateConnection("DB", "DBName");
}

std::unique_ptr<TkvcSQLCommand> TDBSyncManager::NewCommand(TkvcSQLTransaction& vTransaction) {
    return FScriptor->CreateCommand(vTransaction, ctNormal);
}

TprmSQLItem* TDBSyncManager::FindItem(const std::string& vClassName, const std::string& vName) {
    TprmSQLItem* item = FScriptor->Root()->FindItem(vClassName, vName);
    // The hook is called for a failed search too, so it must cope with a null item.
    DoFindItem(vClassName, vName, item);
    return item;
}

void TDBSyncManager::SetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName,
                                 const std::string& vValue) {
    DoSetVariable(vTransaction, vName, vValue);
}

void TDBSyncManager::SetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName, Int64 vValue) {
    // Zero is handed on as empty text, not as "0", so setting 0 amounts to setting the variable to
    // an empty value.
    DoSetVariable(vTransaction, vName, vValue == 0 ? std::string() : IDText(vValue));
}

void TDBSyncManager::DoMessage(const std::string& vText) {
    FScriptor->DoMessage(vText);
}

void TDBSyncManager::DoInfo(const std::string& vText) {
    FScriptor->DoMessage(vText);
}

void TDBSyncManager::DoOperationPercentDone(Integer vPercent) {
    FScriptor->DoSubProgress(vPercent);
}

void TDBSyncManager::DoTotalPercentDone(Integer vPercent) {
    FScriptor->DoProgress(vPercent);
}

void TDBSyncManager::Start() {
    DoMessage("————————————————————START————————————————————");
    prmClasses::Gauge()->SetMax(100);
    prmClasses::Gauge()->SetSubMax(100);
}

void TDBSyncManager::Finish() {
    prmClasses::Gauge()->SetSubPosition(0);
    prmClasses::Gauge()->SetPosition(0);
    DoMessage("————————————————————END————————————————————");
    // Frees the items with their prepared commands, cached id mappings and recorded parent links,
    // so a second Sync on the same manager starts with none of them.
    FDBSyncItems->Clear();
}

void TDBSyncManager::RollbackBoth() noexcept {
    // Each side has its own try block, so a master that cannot roll back does not keep the slave
    // from being rolled back. Nothing may escape, as this runs inside handlers that still have an
    // error to report.
    for (TkvcSQLTransaction* transaction : {FSrcTrans.get(), FDstTrans.get()}) {
        try {
            if (transaction->Active()) transaction->Rollback();
        } catch (const Exception& E) {
            prmClasses::LogWriteln("Cannot roll back \"" + transaction->Connection()->Resource() +
                                   "\": " + E.Message());
        } catch (...) {
        }
    }
}

bool TDBSyncManager::Sync() {
    Start();
    const auto started = std::chrono::steady_clock::now();
    // Called on both ways out of Sync, normal and throwing, so the elapsed time is logged, the
    // gauges are reset and the items are cleared in either case.
    const auto finally = [&] {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        prmClasses::LogWriteln(rtl::Format("Sync %dms", {static_cast<Int64>(elapsed.count())}));
        Finish();
    };
    bool completed = false;
    try {
        // Connecting and starting lie outside the inner try block: a failure here is thrown to the
        // caller, whereas an error during the run itself becomes a message and the answer false.
        FSrcConn->Connect();
        FDstConn->Connect();
        FSrcTrans->Start();
        FDstTrans->Start();
        try {
            if (Check()) {
                // The lock is named after the slave's guid, so it can be taken only once the slave
                // is readable and Check has accepted the pair.
                const std::string slaveGuid = ReadGuid(*FDstTrans);
                DoLockSlave(*FSrcTrans, slaveGuid);
                // Set only after the lock was granted; UnlockSlave takes a non-empty value as the
                // sign that there is something to release.
                FLockedSlave = slaveGuid;
                StartSync();
                try {
                    // Read after the lock is held. Read earlier, the numbers could be those from
                    // before another run of this slave that has finished in the meantime, and its
                    // changes would be applied again.
                    Int64 lastSync = 0, lastFinal = 0;
                    prmSyncManager::GetSyncInfo(*FDstTrans, lastSync, lastFinal);
                    DoSync(lastSync, lastFinal);
                } catch (...) {
                    // EndSync pairs with StartSync on the failing path as well, before the error
                    // reaches the handlers that roll back.
                    EndSync();
                    throw;
                }
                EndSync();
                completed = true;
            }
            // The master is committed before the slave. The slave's transaction holds the deletion
            // of its log rows, so with the order reversed a failing master commit would lose
            // changes that the master never kept. A run refused by Check also passes here and
            // still answers false.
            FSrcTrans->Commit();
            FDstTrans->Commit();
        } catch (const Exception& E) {
            RollbackBoth();
            completed = false;
            DoMessage("Cannot synchronise \"" + FDstConn->Resource() + "\" with \"" + FSrcConn->Resource() +
                      "\": " + E.Message());
        } catch (const std::exception& E) {
            RollbackBoth();
            completed = false;
            DoMessage("Cannot synchronise \"" + FDstConn->Resource() + "\" with \"" + FSrcConn->Resource() +
                      "\": " + E.what());
        } catch (...) {
            // An exception of another kind has no text to show, so it is passed on after the
            // rollback instead of being turned into a message.
            RollbackBoth();
            throw;
        }
        // Only now: a run let in earlier would read the slave's last run
        // before this one is committed and apply the same changes again.
        UnlockSlave();
    } catch (...) {
        // Does nothing when the failure came before the lock was taken, as FLockedSlave is then
        // empty.
        UnlockSlave();
        finally();
        throw;
    } finally();
    return completed;
}

// Tests in stages and answers false at the first stage that fails, having told the user why.
// Nothing is changed in either database here, and Sync takes no lock after a refusal.
bool TDBSyncManager::Check() {
    std::unique_ptr<TDatabaseInfoList> master = FScriptor->Check(*FSrcTrans);
    std::unique_ptr<TDatabaseInfoList> slave = FScriptor->Check(*FDstTrans);
    if (!master->State().Empty() || !slave->State().Empty()) {
        if (master->State().Contains(dsInvalid)) DoMessage("Invalida Database in Source Database !");
        if (master->State().Contains(dsNeedRebuild)) DoMessage("Need Rebuild Source Database !");
        if (slave->State().Contains(dsInvalid)) DoMessage("Invalida Database in Destination Database !");
        if (slave->State().Contains(dsNeedRebuild)) DoMessage("Need Rebuild Destination Database !");
        return false;
    }
    // The comparison goes one way: a database part of the master that the slave lacks stops the
    // run, while one that only the slave has is accepted. With "A" and "B" missing the message
    // lists "A,B".
    std::string missing;
    for (TDatabaseInfo* info : *master)
        if (slave->FindByName(info->Name()) == nullptr) missing += (missing.empty() ? "" : ",") + info->Name();
    if (!missing.empty()) {
        DoMessage(rtl::Format("Missing Databases: %s", {missing}));
        return false;
    }
    if (master->Mode() != dmMaster) {
        DoMessage("source database not master!");
        return false;
    }
    if (slave->Mode() != dmSlave) {
        DoMessage("Destination database not slave!");
        return false;
    }
    // The test for an empty guid matters: without it, a master with no guid would match a slave
    // whose master guid is empty too.
    if (master->Guid().empty() || master->Guid() != slave->MasterGuid()) {
        DoMessage("Destination database not slave of Source Databse!");
        return false;
    }
    return true;
}

void TDBSyncManager::DoLockSlave(TkvcSQLTransaction& vMaster, const std::string& vSlaveGuid) {
    // Only PostgreSQL offers this lock; on another master the run goes on without one.
    if (dynamic_cast<::TkvcPGConnection*>(vMaster.Connection()) == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(vMaster);
    // Waits until no other session holds the same pair of numbers, so two runs of one slave follow
    // each other while runs of different slaves normally go side by side. It has to be a session
    // lock, since CloseOlderRounds commits in mid-run and a transaction lock would end there.
    command->SetSQLText("select pg_advisory_lock(" + std::to_string(prmSyncManager::cSyncLockSpace) +
                        ", hashtext(?Guid))");
    kvFields::WriteAsString(command->Param("Guid"), vSlaveGuid);
    (void)ExecuteQry(*command, nullptr);
}

void TDBSyncManager::DoUnlockSlave(TkvcSQLTransaction& vMaster, const std::string& vSlaveGuid) {
    if (dynamic_cast<::TkvcPGConnection*>(vMaster.Connection()) == nullptr) return;
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(vMaster);
    // Must use the same pair of numbers and the same connection as the locking call, because the
    // server lets only the session that holds an advisory lock release it.
    command->SetSQLText("select pg_advisory_unlock(" + std::to_string(prmSyncManager::cSyncLockSpace) +
                        ", hashtext(?Guid))");
    kvFields::WriteAsString(command->Param("Guid"), vSlaveGuid);
    (void)ExecuteQry(*command, nullptr);
}

// The lock is the session's: it outlives a rolled back transaction, and a
// lost session has released it on the server already.
void TDBSyncManager::UnlockSlave() noexcept {
    if (FLockedSlave.empty()) return;
    // Emptied before the attempt, so a later call finds nothing to do even if this release fails.
    const std::string guid = std::exchange(FLockedSlave, std::string());
    try {
        // The run's own transaction has ended by now, by commit or rollback, so the release needs
        // a new one.
        FSrcTrans->Start();
        DoUnlockSlave(*FSrcTrans, guid);
        FSrcTrans->Commit();
    } catch (const Exception& E) {
        prmClasses::LogWriteln("Cannot release the lock of the runs of \"" + FDstConn->Resource() +
                               "\": " + E.Message());
        RollbackBoth();
    } catch (...) {
        RollbackBoth();
    }
}

bool TDBSyncManager::MasterIsPostgreSQL() const {
    return dynamic_cast<::TkvcPGConnection*>(FSrcConn.get()) != nullptr;
}

// A change on the master is filed under the highest run its transaction sees
// in "Syncs". Once this run's row is committed, every change logged later is
// filed under this run or a later one, read by the next run; a change filed
// under an older round comes from a transaction that holds a lock on
// "SyncLogs" since, and the share lock waits for every such transaction to
// end, so this run reads all of them. The lock is released at once: users
// wait for it only as long as the run waits for them.
void TDBSyncManager::CloseOlderRounds() {
    if (!MasterIsPostgreSQL()) return;
    // Makes the run's "Syncs" row visible to other sessions before the lock is asked for; in the
    // opposite order a change could still be filed under an older round after the wait. From here
    // on a rollback no longer removes that row from the master, where it keeps the final value 0.
    FSrcTrans->CommitRetaining();
    // Share mode conflicts with the lock that inserting, updating or deleting takes on a table,
    // but not with plain reading.
    FSrcTrans->Execute("lock table " + Q("SyncLogs") + " in share mode");
    FSrcTrans->CommitRetaining();
}

std::string TDBSyncManager::ReadGuid(TkvcSQLTransaction& vTransaction) {
    // An absent guid reads as "_" and not as empty text, which also keeps FLockedSlave from
    // looking like "no lock held".
    return FScriptor->CreateDBIni(vTransaction, cSystemTable, cSystemPrefix)->ReadString(cSystemSection, "Guid", "_");
}

// Run numbers and tags come from this one sequence, so a tag drawn after its run number is the
// greater of the two. Numbers taken by a failed run are not given back, so gaps are normal.
Int64 TDBSyncManager::NextSyncID(TkvcSQLTransaction& vTransaction) {
    const std::string sql = vTransaction.Connection()->GetNextIDSQL("SyncSequence", 1);
    if (sql.empty()) throw EprmException("Cannot number a run: the database has no sequences");
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(vTransaction);
    command->SetSQLText(sql);
    if (!ExecuteQry(*command, nullptr) || command->Done()) throw EprmException("Cannot number a run: no value");
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

Int64 TDBSyncManager::AddSyncRec(TkvcSQLTransaction& vMaster, TkvcSQLTransaction& vSlave, Int64 vFinal, Integer vMode) {
    // The number always comes from the master and is written to both databases, so one run has the
    // same number on each side. Each side's row names the other side's guid.
    const Int64 run = NextSyncID(vMaster);
    const std::string masterGuid = ReadGuid(vMaster);
    const std::string slaveGuid = ReadGuid(vSlave);
    const TDateTime now = rtl::Now();
    (void)prmScriptor::InsertIntoSync(vMaster, run, vFinal, now, slaveGuid, vMode);
    (void)prmScriptor::InsertIntoSync(vSlave, run, vFinal, now, masterGuid, vMode);
    return run;
}

bool TDBSyncManager::ExecuteQry(TkvcSQLCommand& vCommand, TkvcSQLCommand* vOther) {
    try {
        return vCommand.Execute(true);
    } catch (...) {
        // With a second command given, that one is the reading side and the failed one the writing
        // side; alone, the failed command is logged as the reading side. The error itself is
        // always passed on.
        if (vOther != nullptr)
            LogQuery(vOther, &vCommand);
        else
            LogQuery(&vCommand, nullptr);
        throw;
    }
}

void TDBSyncManager::LogQuery(TkvcSQLCommand* vReading, TkvcSQLCommand* vWriting) {
    // Values may be personal data or secrets: shown in debug mode only, and
    // a secret never.
    const bool debug = prmClasses::IsDebugMode();
    const auto line = [debug](const TkvcCustomField* Item) {
        const std::string name = Item->GetName();
        const std::string value = debug && !prmDB::IsSecretName(name) ? kvFields::ReadAsString(Item) : "***";
        return "    " + name + " = " + value + "\r";
    };
    try {
        if (vReading != nullptr && !vReading->SQL().Text().empty()) {
            std::string lines;
            try {
                // Values can be shown only while the reading command stands on a row; otherwise
                // the statement is logged with an empty list.
                if (vReading->Fields() != nullptr && !vReading->Done())
                    for (Int64 i = 0; i < vReading->Fields()->Count(); ++i)
                        lines += line(vReading->Fields()->Items(i));
            } catch (...) {
                // a field that cannot be read ends the list
            }
            DoMessage(vReading->SQL().Text());
            DoMessage("  Source Query:");
            DoMessage(lines);
        }
        if (vWriting != nullptr && !vWriting->SQL().Text().empty()) {
            std::string lines;
            try {
                for (Int64 i = 0; i < vWriting->Params().Count(); ++i)
                    lines += line(vWriting->Params().Items(i));
            } catch (...) {
            }
            DoMessage("  Destination Query:");
            DoMessage(vWriting->SQL().Text());
            DoMessage(lines);
        }
    } catch (...) {
        // logging never hides the error being reported
    }
}

TDBSyncItem* TDBSyncManager::ItemOfGuid(const std::string& vGuid) {
    TprmSQLItem* table = FTables->FindGuid(vGuid);
    // A log row for a table unknown to the project ends the whole run. Skipping it would let the
    // run complete and the change would be lost without notice.
    if (table == nullptr) throw EprmException("missing table :" + vGuid);
    return FDBSyncItems->GetSyncHashItem(table);
}

// Receives the slave's last run number and that run's tag. The order of the steps below carries
// the logic: number the run, close older rounds, set the tag, then apply, journal, delete and
// finish.
void TDBSyncManager::DoSync(Int64 vFromSync, Int64 vToSync) {
    try {
        EnsureJournal();
        const Int64 run = AddSyncRec(*FSrcTrans, *FDstTrans, 0, cRunMode);
        CloseOlderRounds();
        // The run number is a reading limit, the tag marks what this run writes. With run 41 and
        // tag 42, ApplySlaveLogs reads below 41 and so passes over anything filed under 42, and
        // the next run, reading the master from 41 on, leaves 42 out.
        const Int64 tag = NextSyncID(*FSrcTrans);
        // Set on both sides before the first row is applied, as a write made earlier would not be
        // filed under the tag.
        SetVariable(*FSrcTrans, "SyncID", tag);
        SetVariable(*FDstTrans, "SyncID", tag);
        const std::vector<Int64> completedTags = CompleteUnfinishedRuns(vFromSync, run);

        DoInfo("Syncing M --> S: ");
        // The master's changes go first, while the slave's pending log rows are still there for
        // CheckConflict to compare with.
        ApplyMasterLogs(vFromSync, vToSync, completedTags, run);
        DoTotalPercentDone(50);

        DoInfo("Syncing S --> M: ");
        const std::vector<TJournalEntry> applied = ApplySlaveLogs(run);
        // Written before the log rows are deleted and in the slave's part of the run, from the
        // list that ApplySlaveLogs returned.
        WriteJournal(run, applied);

        DoMessage("\rDelete Slave Logs ................\r");
        DeleteSlaveLogs(run, applied);
        // Parent links wait until both directions are done, because a child can be applied before
        // the row it hangs under has arrived.
        FDBSyncItems->Finish();
        // Stored last, so a non-zero final value marks a run that got through all its steps.
        // GetSyncInfo gives it to the next run as the tag to leave out.
        prmSyncManager::UpdateSyncFinal(*FSrcTrans, run, tag);
        prmSyncManager::UpdateSyncFinal(*FDstTrans, run, tag);
        DoTotalPercentDone(100);
        DoMessage("\rCompleted Successfully ................\r");
    } catch (...) {
        DoInfo("");
        throw;
    }
    DoInfo("");
}

// The master's changes filed from the slave's last run on, below this run,
// leaving out those filed under the last run's tag (the slave's own changes
// that the last run brought to the master) and under the tags of the runs
// just completed on the slave.
void TDBSyncManager::ApplyMasterLogs(Int64 vFromSync, Int64 vToSync, const std::vector<Int64>& vSkippedTags,
                                     Int64 vRun) {
    // Stays empty when no run was completed, and the "not in" condition is then dropped, since an
    // empty list is not valid SQL.
    std::string skipped;
    for (const Int64 tag : vSkippedTags)
        skipped.append(skipped.empty() ? "" : ", ").append(IDText(tag));
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(*FSrcTrans);
    // With last run 41, its tag 42, this run 50 and a skipped tag 45, the conditions read ">= 41",
    // "< 50", "<> 42" and "not in (45)". The order by log id replays the changes as they were
    // made, so an insert comes before a later update of the same row.
    command->SetSQLText(
        "select " + Q("SclgGuid") + ", " + Q("SclgAction") + ", " + Q("SclgCode") + ", " + Q("SclgSyncID") + " from " +
        Q("SyncLogs") + " left join " + Q("Syncs") + " on " + Q("SclgSync") + " = " + Q("SyncID") + " where " +
        Q("SclgSync") + " >= " + IDText(vFromSync) + "  and " + Q("SclgSync") + " < " + IDText(vRun) + " and " +
        Q("SclgSync") + " <> " + IDText(vToSync) +
        (skipped.empty() ? "" : " and " + Q("SclgSync") + " not in (" + skipped + ")") + " order by " + Q("SclgID"));
    // All rows are read into memory first, and the command is closed before the items run their
    // own statements on the same transaction.
    std::vector<TLogRow> rows;
    for (bool more = ExecuteQry(*command, nullptr); more && !command->Done(); more = command->Next()) {
        TLogRow row;
        row.Guid = kvFields::ReadAsString(command->Field("SclgGuid"));
        row.Action = kvFields::ReadAsString(command->Field("SclgAction"));
        row.Code = kvFields::ReadAsString(command->Field("SclgCode"));
        row.SyncID = FieldInt64(*command, "SclgSyncID");
        rows.push_back(std::move(row));
    }
    command.reset();
    for (size_t i = 0; i < rows.size(); ++i) {
        const TLogRow& row = rows[i];
        TDBSyncItem* item = ItemOfGuid(row.Guid);
        // Not constant on purpose: CheckConflict receives it by reference and may change what is
        // done with the row.
        TSyncAction action = prmSyncManager::ActionToSyncAction(row.Action);
        std::string message;
        if (item->CheckConflict(row.SyncID, row.Code, action, message)) {
            DoMessage(message);
            // One unresolved conflict ends the whole run; Sync then rolls back, so the changes
            // applied before it are not kept on the slave either.
            throw EprmException(message);
        }
        // The master id is passed as 0 because in this direction the logged sync id already is the
        // master's.
        item->DoAction(action, row.SyncID, 0, sdMTS);
        // Whole-number division: three rows give 33, 66 and 100. The loop does not run for an
        // empty list, so there is no division by zero.
        DoOperationPercentDone(static_cast<Integer>((i + 1) * 100 / rows.size()));
    }
    DoOperationPercentDone(0);
}

// The slave's changes filed below this run; answers what was applied.
std::vector<TDBSyncManager::TJournalEntry> TDBSyncManager::ApplySlaveLogs(Int64 vRun) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(*FDstTrans);
    // There is no lower limit as on the master: handled rows are deleted at the end of each run,
    // so whatever is left below this run is still to be sent, including changes left by a run that
    // was rolled back.
    command->SetSQLText("select * from " + Q("SyncLogs") + " where " + Q("SclgSync") + "<" + IDText(vRun) +
                        " order by " + Q("SclgID"));
    std::vector<TLogRow> rows;
    for (bool more = ExecuteQry(*command, nullptr); more && !command->Done(); more = command->Next()) {
        TLogRow row;
        row.ID = FieldInt64(*command, "SclgID");
        row.Guid = kvFields::ReadAsString(command->Field("SclgGuid"));
        row.Action = kvFields::ReadAsString(command->Field("SclgAction"));
        row.SyncID = FieldInt64(*command, "SclgSyncID");
        // Stays 0 when the master id was not known as the change was logged; DoAction then has to
        // find it in another way or treat the row as new to the master.
        row.SyncMaster = FieldInt64(*command, "SclgSyncMaster");
        rows.push_back(std::move(row));
    }
    command.reset();
    std::vector<TJournalEntry> applied;
    applied.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const TLogRow& row = rows[i];
        TDBSyncItem* item = ItemOfGuid(row.Guid);
        item->DoAction(prmSyncManager::ActionToSyncAction(row.Action), row.SyncID, row.SyncMaster, sdSTM);
        // Taken right after DoAction, because the item overwrites its last result with the next
        // row of the same table.
        applied.push_back({row.ID, row.Guid, row.SyncID, item->LastApplied()});
        DoOperationPercentDone(static_cast<Integer>((i + 1) * 100 / rows.size()));
    }
    DoOperationPercentDone(0);
    return applied;
}

// Only the rows read: one logged while the run works is applied next time.
void TDBSyncManager::DeleteSlaveLogs(Int64 vRun, const std::vector<TJournalEntry>& vApplied) {
    // Works in batches to keep each statement short: 1200 rows make three statements of 500, 500
    // and 200 ids. With nothing applied no statement is sent, so the id list is never empty.
    for (size_t start = 0; start < vApplied.size(); start += cDeleteBatch) {
        std::string list;
        for (size_t i = start; i < vApplied.size() && i < start + cDeleteBatch; ++i)
            list.append(i == start ? "" : ",").append(IDText(vApplied[i].LogID));
        std::unique_ptr<TkvcSQLCommand> command = NewCommand(*FDstTrans);
        command->SetSQLText("delete from " + Q("SyncLogs") + " where " + Q("SclgSync") + "<" + IDText(vRun) + " and " +
                            Q("SclgID") + " in (" + list + ")");
        (void)ExecuteQry(*command, nullptr);
    }
}
