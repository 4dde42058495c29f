#pragma once

// The client's replication: the scriptor of the firm database and the
// replication manager its runs use.
//
// TvqeSyncManager sets the session variables the replication triggers read
// ("globals." + name through the connection's SetVariable): "SyncID" when the
// run asks, and "Syncing" on both databases from the start of a run's work to
// its end (set to "1", then cleared), so that what the run writes is not
// logged again as a user's change (procGetVar('Syncing')).
//
// TvqeScriptor is the PostgreSQL scriptor the session makes (rebuilds pump
// through dblink) whose runs use TvqeSyncManager.

#include "framework/database/PGScriptor.h"
#include "framework/database/prmSyncManager.h"

#include <string>

class TvqeSyncManager : public TDBSyncManager {
public:
    using TDBSyncManager::TDBSyncManager;
    std::string ClassName() const override { return "TvqeSyncManager"; }

    // The value that marks a run.
    static constexpr const char* SyncingValue = "1";

protected:
    // Raises for a connection that is no PostgreSQL connection.
    void DoSetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName, const std::string& vValue) override;
    void DoStartSync() override;
    void DoEndSync() override;
};

class TvqeSession;

class TvqeScriptor : public TPGFDWScriptor {
public:
    TvqeScriptor() = default;
    // The session whose agents carry their own data into a new round's database.
    explicit TvqeScriptor(TvqeSession* vSession) : FSession(vSession) {}
    std::string ClassName() const override { return "TvqeScriptor"; }

protected:
    TDBSyncManagerClass DoGetSyncManagerClass() override { return ::SyncManagerClass<TvqeSyncManager>(); }
    // After a round's tables are pumped: the session's agents' carry-over
    // (TvqeSession::DoDBCustomRound) with the scriptor's parameters.
    void DoCustomRound(TkvcSQLTransaction* vSource, TkvcSQLTransaction& vDestination) override;

private:
    TvqeSession* FSession = nullptr;
};
