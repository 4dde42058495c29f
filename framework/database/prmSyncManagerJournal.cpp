// The run's record on the master of what it applied from the slave, and the
// completion of the runs whose slave side was lost.
//
// The two databases commit one after the other, the master first. When the
// slave's commit fails (or the process dies between the two), the master
// holds the slave's changes and the run's "Syncs" row with its tag, while
// the slave still has its log rows, lacks the master's changes and the
// master ids of its new rows. The master's "SyncJournal" keeps, in the
// run's own transaction, one row per slave log row applied: the run, the
// log row's id, the table's GUID, the action as applied, the slave row's
// sync id, its master sync id (given by the master for a new row) and the
// digest of the slave row as it was read (null when none was read). A run of the slave that follows
// finds the master's completed runs above the slave's last run, replays
// their journal on the slave (master ids written back, applied log rows
// deleted, a row changed or deleted on the slave since left to be sent
// again), skips the master log rows filed under their tags (the slave's own
// changes) and then runs as usual, so the master's changes those runs had
// applied reach the slave now. Journal rows of runs the slave has are
// deleted by the next run. PostgreSQL masters only; the table is made on
// first use, so databases made before it are read as they are.
#include "framework/database/prmSyncManager.h"

#include "base/commons/kvFields.h"

namespace {

constexpr const char* cJournal = "SyncJournal";
constexpr Integer cRunMode = 100;

std::string Q(const std::string& Name) {
    return prmSyncItems::QuotedName(Name);
}

std::string IDText(Int64 Value) {
    return std::to_string(Value);
}

Int64 FieldInt64(TkvcSQLCommand& Command, const char* Name) {
    TkvcField* field = Command.Field(Name);
    return field == nullptr || field->GetIsNull() ? 0 : kvFields::ReadAsInt64(field);
}

std::string Joined(const std::vector<Int64>& Values) {
    std::string text;
    for (const Int64 value : Values)
        text.append(text.empty() ? "" : ", ").append(IDText(value));
    return text;
}

} // namespace

void TDBSyncManager::EnsureJournal() {
    if (!KeepsJournal()) return;
    std::unique_ptr<TkvcSQLCommand> exists = NewCommand(*FSrcTrans);
    exists->SetSQLText("select to_regclass(?Name) is not null " + Q("Found"));
    kvFields::WriteAsString(exists->Param("Name"), Q(cJournal));
    if (ExecuteQry(*exists, nullptr) && !exists->Done() && kvFields::ReadAsBoolean(exists->Field("Found"))) return;
    // Two runs of other slaves may make it at once.
    FSrcTrans->Execute("select pg_advisory_xact_lock(" + std::to_string(prmSyncManager::cSyncLockSpace) + ", 0)");
    FSrcTrans->Execute("create table if not exists " + Q(cJournal) + " (" + Q("SjnSync") + " bigint not null, " +
                       Q("SjnLogID") + " bigint not null, " + Q("SjnGuid") + " varchar(64) not null, " +
                       Q("SjnAction") + " char(1) not null, " + Q("SjnSyncID") + " bigint not null, " + Q("SjnMaster") +
                       " bigint not null, " + Q("SjnRowMD5") + " varchar(32))");
    FSrcTrans->Execute("create index if not exists " + Q("SyncJournalSync") + " on " + Q(cJournal) + " (" +
                       Q("SjnSync") + ")");
}

void TDBSyncManager::WriteJournal(Int64 vRun, const std::vector<TJournalEntry>& vApplied) {
    if (!KeepsJournal() || vApplied.empty()) return;
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(*FSrcTrans);
    command->SetSQLText("insert into " + Q(cJournal) + " (" + Q("SjnSync") + ", " + Q("SjnLogID") + ", " +
                        Q("SjnGuid") + ", " + Q("SjnAction") + ", " + Q("SjnSyncID") + ", " + Q("SjnMaster") + ", " +
                        Q("SjnRowMD5") + ") values (?Run, ?LogID, ?Guid, ?Action, ?SyncID, ?Master, ?Digest)");
    for (const TJournalEntry& entry : vApplied) {
        command->Close();
        kvFields::WriteAsInt64(command->Param("Run"), vRun);
        kvFields::WriteAsInt64(command->Param("LogID"), entry.LogID);
        kvFields::WriteAsString(command->Param("Guid"), entry.Guid);
        kvFields::WriteAsString(command->Param("Action"), std::string(1, cSyncActionNames[entry.Applied.Action][0]));
        kvFields::WriteAsInt64(command->Param("SyncID"), entry.SyncID);
        kvFields::WriteAsInt64(command->Param("Master"), entry.Applied.MasterID);
        kvFields::WriteAsString(command->Param("Digest"), entry.Applied.RowDigest);
        (void)ExecuteQry(*command, nullptr);
    }
}

std::vector<Int64> TDBSyncManager::CompleteUnfinishedRuns(Int64 vFromSync, Int64 vRun) {
    if (!KeepsJournal()) return {};
    const std::string slaveGuid = ReadGuid(*FDstTrans);
    // Runs up to the slave's last one are in both databases.
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(*FSrcTrans);
    command->SetSQLText("delete from " + Q(cJournal) + " where " + Q("SjnSync") + " <= " + IDText(vFromSync) + " and " +
                        Q("SjnSync") + " in (select " + Q("SyncID") + " from " + Q("Syncs") + " where " +
                        Q("SyncGuid") + " = ?Guid)");
    kvFields::WriteAsString(command->Param("Guid"), slaveGuid);
    (void)ExecuteQry(*command, nullptr);

    command = NewCommand(*FSrcTrans);
    command->SetSQLText("select " + Q("SyncID") + ", " + Q("SyncFinal") + " from " + Q("Syncs") + " where " +
                        Q("SyncGuid") + " = ?Guid and " + Q("SyncMode") + " = " + IDText(cRunMode) + " and " +
                        Q("SyncFinal") + " <> 0 and " + Q("SyncID") + " > " + IDText(vFromSync) + " and " +
                        Q("SyncID") + " < " + IDText(vRun) + " order by " + Q("SyncID"));
    kvFields::WriteAsString(command->Param("Guid"), slaveGuid);
    std::vector<Int64> runs, tags;
    for (bool more = ExecuteQry(*command, nullptr); more && !command->Done(); more = command->Next()) {
        runs.push_back(FieldInt64(*command, "SyncID"));
        tags.push_back(FieldInt64(*command, "SyncFinal"));
    }
    if (runs.empty()) return {};
    DoMessage("Completing runs the slave did not commit: " + Joined(runs));

    command = NewCommand(*FSrcTrans);
    command->SetSQLText("select * from " + Q(cJournal) + " where " + Q("SjnSync") + " in (" + Joined(runs) +
                        ") order by " + Q("SjnSync") + ", " + Q("SjnLogID"));
    std::vector<TJournalEntry> entries;
    for (bool more = ExecuteQry(*command, nullptr); more && !command->Done(); more = command->Next()) {
        TJournalEntry entry;
        entry.LogID = FieldInt64(*command, "SjnLogID");
        entry.Guid = kvFields::ReadAsString(command->Field("SjnGuid"));
        entry.SyncID = FieldInt64(*command, "SjnSyncID");
        entry.Applied.Action = prmSyncManager::ActionToSyncAction(kvFields::ReadAsString(command->Field("SjnAction")));
        entry.Applied.MasterID = FieldInt64(*command, "SjnMaster");
        entry.Applied.RowDigest = kvFields::ReadAsString(command->Field("SjnRowMD5"));
        entries.push_back(std::move(entry));
    }
    command.reset();
    for (const TJournalEntry& entry : entries)
        ReplayOnSlave(entry);
    return tags;
}

// In the order the run applied them, so that each row is read as the run
// read it (with the master ids of the rows before it written back).
void TDBSyncManager::ReplayOnSlave(const TJournalEntry& vEntry) {
    const std::string log = "delete from " + Q("SyncLogs") + " where " + Q("SclgID") + " = " + IDText(vEntry.LogID);
    if (vEntry.Applied.Action == saDelete) {
        ExecuteOnSlave(log);
        return;
    }
    TDBSyncItem* item = ItemOfGuid(vEntry.Guid);
    const std::string digest = item->ReadRowDigest(vEntry.SyncID, sdSTM);
    const std::string master = IDText(vEntry.Applied.MasterID);
    const std::string rowLogs =
        " where " + Q("SclgGuid") + " = ?Guid and " + Q("SclgSyncID") + " = " + IDText(vEntry.SyncID);
    if (vEntry.Applied.Action == saInsert && vEntry.Applied.MasterID != 0) {
        ExecuteOnSlave("update " + Q(item->Name()) + " set " + Q(item->SyncMasterFldName()) + " = " + master +
                       " where " + Q(item->SyncIDFldName()) + " = " + IDText(vEntry.SyncID));
        ExecuteOnSlave("update " + Q("SyncLogs") + " set " + Q("SclgSyncMaster") + " = " + master + rowLogs +
                           " and coalesce(" + Q("SclgSyncMaster") + ", 0) = 0",
                       vEntry.Guid);
    }
    if (digest == vEntry.Applied.RowDigest) {
        ExecuteOnSlave(log); // applied, and unchanged since
        return;
    }
    if (digest.empty()) {
        // Deleted on the slave since: a log row left says so to the next
        // step; when the delete folded into the applied insert, none is.
        std::unique_ptr<TkvcSQLCommand> pending = NewCommand(*FDstTrans);
        pending->SetSQLText("select 1 from " + Q("SyncLogs") + rowLogs);
        kvFields::WriteAsString(pending->Param("Guid"), vEntry.Guid);
        const bool logged = ExecuteQry(*pending, nullptr) && !pending->Done();
        if (!logged) item->DoAction(saDelete, vEntry.SyncID, vEntry.Applied.MasterID, sdSTM);
        return;
    }
    // Changed on the slave since (into the same log row): sent again, as
    // an update of the row the master has.
    ExecuteOnSlave("update " + Q("SyncLogs") + " set " + Q("SclgAction") + " = 'U' where " + Q("SclgID") + " = " +
                   IDText(vEntry.LogID));
}

void TDBSyncManager::ExecuteOnSlave(const std::string& vSQL, const std::string& vGuid) {
    std::unique_ptr<TkvcSQLCommand> command = NewCommand(*FDstTrans);
    command->SetSQLText(vSQL);
    if (!vGuid.empty()) kvFields::WriteAsString(command->Param("Guid"), vGuid);
    (void)ExecuteQry(*command, nullptr);
}
