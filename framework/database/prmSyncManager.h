#pragma once

// Master/slave replication. A slave made from a master (CreateSlaveDB) and
// the master both keep working; the dialect's triggers log every change of a
// synced table in "SyncLogs", and a run started from the slave brings them
// together: the master's changes since the slave's last run go to the slave,
// then the slave's changes go to the master, the run is registered in "Syncs"
// of both databases (SyncMode 100, its tag in SyncFinal) and the slave's
// applied log rows are deleted. The per-table work is prmSyncItems.h.
//
// A run holds one transaction on each database and either completes or
// leaves both as they were; Sync answers which (a failure is also sent as a
// message). The two commit one after the other, the master first: when the
// slave's commit is lost (it fails, or the process dies in between), the
// master's "SyncJournal" holds what the run applied from the slave, and the
// slave's next run completes that run on the slave before its own work, so
// nothing is applied twice and no change is lost
// (prmSyncManagerJournal.cpp). On a PostgreSQL master the run's row in "Syncs" is committed
// first, so every change logged later is filed under this run or a later
// one, and the run waits for the transactions that filed changes under an
// older round before it reads them; a failed run leaves that row behind with
// SyncFinal 0, and the next run reads what was filed under it. Runs for one
// slave are serialised by a session-level advisory lock on the master keyed
// by the slave's GUID, held from the checks to the end of the run, so a
// change is never applied twice. Only the slave's log rows that the run read
// are deleted: a change logged on the slave while the run works waits for
// the next run.
//
// The base manager sets no session variables (DoSetVariable, DoStartSync are
// empty) and never lets master data win a conflict; a program that
// replicates derives its manager and supplies it through its scriptor's
// DoGetSyncManagerClass.

#include "framework/database/prmSyncItems.h"

#include <functional>
#include <memory>
#include <string>

class TDBSyncManager;

// A manager class: makes a manager of that class for a scriptor.
struct TDBSyncManagerClassInfo {
    std::function<std::unique_ptr<TDBSyncManager>(TprmCustomScriptor& vScriptor)> Create;
};

template <typename T> TDBSyncManagerClass SyncManagerClass() {
    static const TDBSyncManagerClassInfo info{[](TprmCustomScriptor& vScriptor) -> std::unique_ptr<TDBSyncManager> {
        return std::make_unique<T>(&vScriptor);
    }};
    return &info;
}

extern const char* const cSyncActionNames[3];

class TDBSyncManager : public TObject {
public:
    // Connections to the master ("MasterName", "MasterHost", "MasterPort",
    // "MasterUserName", "MasterPassword") and the slave ("DBName", "DBHost",
    // "DBPort", "DBUserName", "DBPassword") from the scriptor's parameters,
    // both closed; one transaction on each; the project's tables.
    explicit TDBSyncManager(TprmCustomScriptor* vScriptor);
    ~TDBSyncManager() override;
    std::string ClassName() const override { return "TDBSyncManager"; }

    TkvcSQLConnection* SrcConn() const { return FSrcConn.get(); }
    TkvcSQLConnection* DstConn() const { return FDstConn.get(); }
    TkvcSQLTransaction* SrcTrans() const { return FSrcTrans.get(); }
    TkvcSQLTransaction* DstTrans() const { return FDstTrans.get(); }
    TDBSyncItems* DBSyncItems() const { return FDBSyncItems.get(); }
    TprmCustomScriptor* Scriptor() const { return FScriptor; }
    const std::shared_ptr<IMiscParams>& Params() const { return FScriptor->Params(); }
    const std::string& CodeSign() const { return FCodeSign; }
    bool UpdateDestination() const { return FUpdateDestination; }
    bool ConflictUseNasterData() const { return FConflictUseNasterData; }
    TprmSQLList* Tables() const { return FTables.get(); }

    // One run; true when it completed. A failure rolls both databases back
    // and is sent as a message; connection failures raise.
    [[nodiscard]] virtual bool Sync();
    // Both databases usable, the master a master, the slave its slave.
    [[nodiscard]] bool Check();

    // The root's item, then DoFindItem.
    TprmSQLItem* FindItem(const std::string& vClassName, const std::string& vName);
    void SetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName, const std::string& vValue);
    // 0 passes an empty value.
    void SetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName, Int64 vValue);
    void StartSync() { DoStartSync(); }
    void EndSync() { DoEndSync(); }

    void DoMessage(const std::string& vText);
    void DoInfo(const std::string& vText);
    void DoOperationPercentDone(Integer vPercent);
    void DoTotalPercentDone(Integer vPercent);

    // A run number from the master's "SyncSequence", registered in "Syncs"
    // of both databases with the other's GUID.
    Int64 AddSyncRec(TkvcSQLTransaction& vMaster, TkvcSQLTransaction& vSlave, Int64 vFinal, Integer vMode);
    // Executes the command; a failure writes it (with vOther as the reading
    // side) through LogQuery and propagates. Answers whether it gave rows.
    bool ExecuteQry(TkvcSQLCommand& vCommand, TkvcSQLCommand* vOther);
    // The commands' SQL and, in debug mode only, their values (secrets never).
    void LogQuery(TkvcSQLCommand* vReading, TkvcSQLCommand* vWriting);

protected:
    virtual void DoSync(Int64 vFromSync, Int64 vToSync);
    virtual void DoSetVariable(TkvcSQLTransaction& /*vTransaction*/, const std::string& /*vName*/,
                               const std::string& /*vValue*/) {}
    virtual void DoStartSync() {}
    virtual void DoEndSync() {}
    virtual void Start();
    virtual void Finish();
    virtual void DoFindItem(const std::string& /*vClassName*/, const std::string& /*vName*/, TprmSQLItem*& /*vItem*/) {}
    // Waits for any other run of the slave (of GUID vSlaveGuid) to end; the
    // lock is held by the master's session until DoUnlockSlave, across the
    // run's transactions. PostgreSQL masters only.
    virtual void DoLockSlave(TkvcSQLTransaction& vMaster, const std::string& vSlaveGuid);
    virtual void DoUnlockSlave(TkvcSQLTransaction& vMaster, const std::string& vSlaveGuid);
    void SetConflictUseNasterData(bool vValue) { FConflictUseNasterData = vValue; }

private:
    std::unique_ptr<TkvcSQLConnection> CreateMasterConnection();
    std::unique_ptr<TkvcSQLConnection> CreateSlaveConnection();
    std::unique_ptr<TkvcSQLConnection> CreateConnection(const std::string& vPrefix, const std::string& vDatabaseKey);
    std::unique_ptr<TkvcSQLCommand> NewCommand(TkvcSQLTransaction& vTransaction);
    std::string ReadGuid(TkvcSQLTransaction& vTransaction);
    Int64 NextSyncID(TkvcSQLTransaction& vTransaction);
    bool MasterIsPostgreSQL() const;
    // Commits the run's row on the master and waits for the older rounds.
    void CloseOlderRounds();
    // Releases the slave's lock when this run holds it; never raises.
    void UnlockSlave() noexcept;
    // One slave log row applied to the master, as the master records it.
    struct TJournalEntry {
        Int64 LogID = 0;  // the slave's "SclgID"
        std::string Guid; // the table's GUID
        Int64 SyncID = 0; // the slave row's sync id
        TSyncApplied Applied;
    };
    void ApplyMasterLogs(Int64 vFromSync, Int64 vToSync, const std::vector<Int64>& vSkippedTags, Int64 vRun);
    std::vector<TJournalEntry> ApplySlaveLogs(Int64 vRun);
    void DeleteSlaveLogs(Int64 vRun, const std::vector<TJournalEntry>& vApplied);
    // --- the run's record on the master (prmSyncManagerJournal.cpp)
    bool KeepsJournal() const { return MasterIsPostgreSQL(); }
    void EnsureJournal();
    void WriteJournal(Int64 vRun, const std::vector<TJournalEntry>& vApplied);
    // Brings the slave up to the runs the master completed and the slave did
    // not; answers their tags, whose master log rows the slave has already.
    std::vector<Int64> CompleteUnfinishedRuns(Int64 vFromSync, Int64 vRun);
    void ReplayOnSlave(const TJournalEntry& vEntry);
    void ExecuteOnSlave(const std::string& vSQL, const std::string& vGuid = {});
    TDBSyncItem* ItemOfGuid(const std::string& vGuid);
    void RollbackBoth() noexcept;

    std::unique_ptr<TDBSyncItems> FDBSyncItems;
    TprmCustomScriptor* FScriptor; // not owned
    std::string FCodeSign;
    bool FUpdateDestination = false;
    bool FConflictUseNasterData = false;
    // The GUID of the slave whose runs this run has locked out, else empty.
    std::string FLockedSlave;
    std::unique_ptr<TkvcSQLTransaction> FSrcTrans;
    std::unique_ptr<TkvcSQLTransaction> FDstTrans;
    std::unique_ptr<TprmSQLList> FTables;
    std::unique_ptr<TkvcSQLConnection> FSrcConn;
    std::unique_ptr<TkvcSQLConnection> FDstConn;
};

namespace prmSyncManager {

// SyncID and SyncFinal of the "Syncs" row of the highest SyncID (0, 0 without rows).
void GetSyncInfo(TkvcSQLTransaction& vTransaction, Int64& vSyncID, Int64& vFinal);
void UpdateSyncFinal(TkvcSQLTransaction& vTransaction, Int64 vSyncID, Int64 vFinal);
// By the first letter (I, U, D in either case); anything else raises
// EprmException "Invalid Action".
TSyncAction ActionToSyncAction(const std::string& vAction);
// The master's connection keys of the slave's "System" settings into the
// scriptor's parameters; "MasterPassword" is deciphered into memory only.
void ReadMasterParams(TprmCustomScriptor& vScriptor, TkvcSQLTransaction& vSlave);
// The second key of the advisory lock of a slave's runs (the first is cSyncLockSpace).
inline constexpr Integer cSyncLockSpace = 0x53594E43;

} // namespace prmSyncManager
