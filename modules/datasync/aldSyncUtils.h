#pragma once

// The Aldelo synchroniser's master-data export (unit aldSyncUtils): the
// firm's accounts, materials and descriptor lists written into one Aldelo
// point's database as its job titles, employees, customers with their
// credit accounts, menu categories, groups and items, so that every id the
// point records is an ERP id. The point's database is reached through the
// connection layer (an SQLite store stands in for the point's own engine);
// the export runs in one transaction of it: the point gets the whole export
// or nothing, and a failing statement is logged with its parameters.
//
// Each row is written by key: updated when the point has it, else inserted
// with a new braced GUID (a menu item gets a new GUID on update too).

#include "modules/datasync/dasClasses.h"
#include "modules/datasync/vqfxSyncClasses.h"

#include <memory>
#include <string>

class TkvcSQLConnection;
class TkvcSQLTransaction;
class TkvcSQLCommand;

struct TaldSyncData {
    TkvcSQLConnection* Store = nullptr;
    TkvcSQLTransaction* TR = nullptr;
    // The session's transaction on the firm database.
    TkvcSQLTransaction* PGTR = nullptr;
    TAldPosesRec Pos;
};

class TaldSyncer : public TdasSyncer {
public:
    // The firm is read through the open data-sync agent (which must be open).
    TaldSyncer();
    std::string ClassName() const override { return "TaldSyncer"; }

    // SyncJobs, SyncEmployees, SyncCustomers and SyncMaterials into the
    // point's database in one transaction of it: true when it committed;
    // false, the point as it was, when a statement failed
    // ("Sync.................Error" and the message logged).
    bool ExportPos(const TAldPosesRec& vPos, TkvcSQLConnection& vStore);

    // The values of the job descriptor as job titles.
    void SyncJobs(TaldSyncData& vData);
    // The accounts of the employee group: the first 15 characters of the
    // name, the code as last name, the job, the security level (the name of
    // the list value the security descriptor names, else the code), access
    // code and second language from their descriptors.
    void SyncEmployees(TaldSyncData& vData);
    // The accounts of the customer group; a new customer also gets a credit
    // account (limit 100000, expiring '01/01/2020', status 1).
    void SyncCustomers(TaldSyncData& vData);
    // The categories and groups, then the materials of the material group as
    // menu items (texts cut to 22 characters, price 1 without one of the
    // point's kind, the display index reduced to 0-31 on update).
    void SyncMaterials(TaldSyncData& vData);
    void SyncCategories(TaldSyncData& vData);
    void SyncGroups(TaldSyncData& vData);

private:
    // Runs vCommand; a failure logs its text and parameters and raises.
    void RunStore(TkvcSQLCommand& vCommand) const;
    // Whether the point's vTable holds the key vID in vKey.
    bool StoreHas(TaldSyncData& vData, const char* vTable, const char* vKey, Int64 vID) const;

    TdasAgent& FAgent;
};
