// The client's replication manager and scriptor.

#include "core/session/vqeSyncManager.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmPostgre.h"
#include "framework/objects/prmClasses.h"

// The variable belongs to the connection's server session, not just to vTransaction. The cast
// comes first, so another kind of connection raises before anything is set.
void TvqeSyncManager::DoSetVariable(TkvcSQLTransaction& vTransaction, const std::string& vName,
                                    const std::string& vValue) {
    auto* connection = dynamic_cast<TprmPGConnection*>(vTransaction.Connection());
    if (connection == nullptr)
        throw EprmException("Cannot set \"" + vName + "\": the replication needs PostgreSQL connections");
    connection->SetVariable(vName, vValue);
}

void TvqeSyncManager::DoStartSync() {
    SetVariable(*SrcTrans(), "Syncing", SyncingValue);
    SetVariable(*DstTrans(), "Syncing", SyncingValue);
}

// Clears the mark by setting an empty text, on the same two databases that DoStartSync marked.
void TvqeSyncManager::DoEndSync() {
    SetVariable(*SrcTrans(), "Syncing", std::string());
    SetVariable(*DstTrans(), "Syncing", std::string());
}

void TvqeScriptor::DoCustomRound(TkvcSQLTransaction* vSource, TkvcSQLTransaction& vDestination) {
    // The base round runs first, so the agents work after it. Without a source there is no data
    // for them to carry over.
    TPGFDWScriptor::DoCustomRound(vSource, vDestination);
    if (FSession == nullptr || vSource == nullptr) return;
    FSession->DoDBCustomRound(*vSource, vDestination, *Params());
}
