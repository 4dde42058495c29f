#pragma once

// The per-table work of a replication run (prmSyncManager.h): a sync item
// knows its table's columns from the schema project, reads a changed row from
// one database and writes it into the other, and carries every reference to
// another synced table as that row's sync id, translated into the writing
// database's key.
//
// Identity across the two databases: every row of a synced table has a sync
// id column (<prefix>SyncID) and a sync-master column (<prefix>SyncMaster); a
// master row is known everywhere by its sync id, and the slave's copy keeps
// that number in its sync-master column. Sync ids are 64-bit throughout.
//
// Kinds of items: TDBSyncItem relies on sync ids; TDBDetailSyncItem copies a
// table's child rows wholesale with their parent; TDBCacheSyncItem keeps the
// id mappings of its rows in a TSyncHash so that references to them are
// translated from memory; TDBDataSyncItem and TDBInfoSyncItem serve manager
// descendants that shift keys or look rows up by their natural key.
//
// Rows written from the slave to the master are located on the master only by
// their master sync id (the log's SclgSyncMaster, else the one the slave row
// has learnt since its change was logged), never by the slave's own sync id:
// a slave row that the master has never received is inserted there, and its
// delete touches nothing on the master.

#include "framework/database/prmScriptor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDBSyncManager;
class TDBSyncItem;

// --- the id hash ------------------------------------------------------------------------------

// One mapping of a master row: its master sync id (Key), its slave sync id,
// its master key (SrcID) and its slave key (DstID).
struct TSyncHashItem {
    std::unique_ptr<TSyncHashItem> Next; // the next item of the bucket
    Int64 Key = 0;
    Int64 SlaveID = 0;
    Int64 SrcID = 0;
    Int64 DstID = 0;
};
using PSyncHashItem = TSyncHashItem*;

// A chained hash of id mappings by master sync id; it owns its entries.
class TSyncHash : public TObject {
public:
    // A size of 0 raises EprmException "Size = 0 !".
    explicit TSyncHash(uint32_t vSize);
    ~TSyncHash() override;
    std::string ClassName() const override { return "TSyncHash"; }

    uint32_t Size() const { return FSize; }
    // Pushes the item at the head of its bucket.
    PSyncHashItem Add(std::unique_ptr<TSyncHashItem> vItem);
    PSyncHashItem Add(Int64 vKey, Int64 vSlaveID, Int64 vSrcID, Int64 vDstID);
    // The last found item when its key matches, else the bucket's first item
    // of the key (remembered, also when none); nullptr when none.
    PSyncHashItem Find(Int64 vKey);
    // Overwrites the ids of the key's item; false when there is none.
    bool Modify(Int64 vKey, Int64 vSlaveID, Int64 vSrcID, Int64 vDstID);
    // Frees the first item of the key.
    void Remove(Int64 vKey);
    // The key's SlaveID, -1 when absent.
    Int64 ValueOf(Int64 vKey);
    void Clear();

protected:
    virtual uint64_t HashOf(Int64 vKey) const { return static_cast<uint64_t>(vKey); }
    virtual uint32_t IndexOf(Int64 vKey) const { return static_cast<uint32_t>(HashOf(vKey) % FSize); }

private:
    std::vector<std::unique_ptr<TSyncHashItem>> Buckets;
    uint32_t FSize;
    PSyncHashItem FLastFind = nullptr;
};

// --- items --------------------------------------------------------------------------------------

// A parent link to set when the run ends: the row of master sync id Key gets
// the parent of sync id ParentKey (-1: to be looked up).
struct TSyncParentInfo {
    TSyncDirection Dir = sdMTS;
    Int64 Key = 0;
    Int64 ParentKey = 0;
};

// What one DoAction did to the writing database, as the run records it.
struct TSyncApplied {
    // As applied: an update of a row the master lacks is an insert there.
    TSyncAction Action = saInsert;
    // The row's master sync id; for a row new to the master, the one the
    // master gave it.
    Int64 MasterID = 0;
    // The digest of the row as read (prmDB::RowMD5); empty when none was read.
    std::string RowDigest;
};

// An item class: makes an item of a table for a manager (not yet listed).
using TDBSyncItemClass = std::unique_ptr<TDBSyncItem> (*)(TDBSyncManager* vManager, TprmSQLItem* vTable);
template <typename T> TDBSyncItemClass SyncItemClass() {
    return [](TDBSyncManager* vManager, TprmSQLItem* vTable) -> std::unique_ptr<TDBSyncItem> {
        return std::make_unique<T>(vManager, vTable);
    };
}

class TDBSyncItem : public TObject {
public:
    // Reads the table's fields (those of the table it inherits first) and its
    // sync parameters; links, foreign tables and details are resolved by
    // TDBSyncItems::GetSyncHashItem.
    TDBSyncItem(TDBSyncManager* vManager, TprmSQLItem* vTable);
    ~TDBSyncItem() override;
    std::string ClassName() const override { return "TDBSyncItem"; }

    const std::string& CodeFld() const { return FCodeFld; }
    const std::string& KeyFld() const { return FKeyFld; }
    const std::string& Name() const { return FName; }
    TDBSyncManager* Manager() const { return FManager; }
    TprmSQLItem* TableItem() const { return FTableItem; }
    const TprmSQLList& FieldsItem() const { return *FFieldsItem; }
    const std::vector<TDBSyncItem*>& Links() const { return FLinks; }
    const std::vector<TDBSyncItem*>& Foreigns() const { return FForeigns; }
    const std::string& ParentFld() const { return FParentFld; }
    bool SkipZero() const { return FSkipZero; }
    const std::string& ManualFld() const { return FManualFld; }
    const std::string& NameFld() const { return FNameFld; }
    Int64 BaseValue() const { return FBaseValue; }
    Int64 KeyValue() const { return FKeyValue; }
    const std::string& LinkTo() const { return FLinkTo; }
    const std::string& Master() const { return FMaster; }
    const std::string& Generator() const { return FGenerator; }
    const std::string& BaseFld() const { return FBaseFld; }
    const std::vector<TSyncParentInfo>& Parents() const { return FParents; }
    const std::vector<TDBSyncItem*>& Details() const { return FDetails; }
    TDBSyncItem* LinkItem() const { return FLinkItem; }
    const std::string& SyncMasterFldName() const { return FSyncMasterFldName; }
    const std::string& SyncIDFldName() const { return FSyncIDFldName; }
    const std::string& Prefix() const { return FPrefix; }
    // The manager's master and slave transactions; nullptr without a manager.
    TkvcSQLTransaction* SrcTrans() const;
    TkvcSQLTransaction* DstTrans() const;

    // --- statements (every name in double quotes as the project writes it)
    std::string GetSelectSQL(Int64 vID, TSyncAction vAction, TSyncDirection vDirection) const;
    std::string GetInsertSQL(TSyncAction vAction, TSyncDirection vDirection) const;
    std::string GetUpdateSQL(Int64 vID, TSyncAction vAction, TSyncDirection vDirection) const;
    std::string GetDeleteSQL(Int64 vID, TSyncAction vAction, TSyncDirection vDirection) const;

    // Applies one logged change: vSyncID is the row's sync id in the
    // database that logged it, vMasterID (slave to master) its master sync id.
    void DoAction(TSyncAction vAction, Int64 vSyncID, Int64 vMasterID, TSyncDirection vDirection);
    // What the last DoAction did.
    const TSyncApplied& LastApplied() const { return FLastApplied; }
    // The digest of the row of that sync id as DoAction reads it in that
    // direction (the reading database's), empty when it has no such row.
    std::string ReadRowDigest(Int64 vSyncID, TSyncDirection vDirection);
    // Appends the link unless vParentKey is 0.
    void AddToParents(TSyncDirection vDirection, Int64 vKey, Int64 vParentKey);
    // Field i of the reading row into parameter i of the writing command.
    void SrcToDst(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting);
    // Through the manager's ExecuteQry (failures logged); answers whether the
    // statement gave rows.
    bool ExecuteQuery(TkvcSQLCommand& vCommand, TkvcSQLCommand* vOther);
    void LogQuery(TkvcSQLCommand* vReading, TkvcSQLCommand* vWriting);
    // Every field but an auto-increment one is copied.
    bool FieldAccepted(const TprmSQLItem* vField) const;

    // --- hooks
    virtual void Init() {}
    // Reads the start values: the master's highest key, the slave's highest base.
    virtual void Starting();
    // Sets the parent links recorded in the run.
    virtual void Finish();
    // A pending slave change of the same code as a master change: resolved
    // when the manager lets master data win, else a conflict (true, with the
    // three-line message).
    virtual bool CheckConflict(Int64 vSyncID, const std::string& vCode, TSyncAction& vAction, std::string& vMessage);
    virtual bool DoBeforeAction(TSyncAction, Int64, TSyncDirection) { return true; }
    virtual void DoAfterAction(TSyncAction, Int64, TSyncDirection) {}
    virtual void DoBeforeExecuteSrc(TkvcSQLCommand&, TSyncAction, TSyncDirection) {}
    // References of the reading row translated into the writing database's keys.
    virtual void DoBeforeExecuteDst(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting, TSyncAction vAction,
                                    TSyncDirection vDirection);
    virtual void DoAfterExecuteSrc(TkvcSQLCommand&, TSyncAction, TSyncDirection) {}
    virtual void DoAfterExecuteDst(TkvcSQLCommand&, TkvcSQLCommand&, TSyncAction, TSyncDirection) {}
    virtual bool Accepted(TSyncAction, TSyncDirection) { return true; }
    virtual bool DoBeforeAddRec(TkvcSQLCommand&, TkvcSQLCommand&) { return false; }
    virtual void DoHandleIDs(Int64 /*vMasterSyncID*/, Int64 /*vSlaveSyncID*/, Int64 /*vMasterKey*/, Int64 /*vSlaveKey*/,
                             TSyncAction, TSyncDirection) {}
    // The key in the writing database of the row of that sync id; 0 when that
    // database lacks it. Base: the sync id itself.
    virtual Int64 SyncIDToID(Int64 vSyncID, TSyncDirection) { return vSyncID; }

protected:
    friend class TDBSyncItems;
    std::unique_ptr<TkvcSQLCommand> NewCommand(TkvcSQLTransaction& vTransaction) const;
    // The select list and joins shared with the detail rows' select.
    void SelectList(TSyncDirection vDirection, std::string& vList, std::string& vJoins,
                    const std::string& vJoinLead) const;
    static std::string Q(const std::string& vName);
    // "SyncMaster" when the reading database is the slave, else "SyncID".
    static std::string Suffix(TSyncDirection vDirection) { return vDirection == sdSTM ? "SyncMaster" : "SyncID"; }
    Int64 MaxOf(TkvcSQLTransaction& vTransaction, const std::string& vColumn);
    // The writing database's key of the row of that sync id; 0 when none.
    Int64 ParentKeyOf(Int64 vSyncID, TSyncDirection vDirection);
    // " returning" the sync id and, when set, the key column.
    std::string ReturningSQL() const;
    // After a write that met its row: keys, parent links, the items' id
    // handling and, for a row new to the master, its master id on the slave.
    void AfterWrite(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting, TSyncAction vAction, Int64 vSyncID,
                    Int64 vMasterID, TSyncDirection vDirection);

    std::string FCodeFld;
    std::string FKeyFld;
    std::string FName;
    TDBSyncManager* FManager = nullptr;
    TprmSQLItem* FTableItem = nullptr;
    std::unique_ptr<TprmSQLList> FFieldsItem;
    std::vector<TDBSyncItem*> FLinks;
    std::vector<TDBSyncItem*> FForeigns;
    std::string FParentFld;
    bool FSkipZero = false;
    std::string FManualFld;
    std::string FNameFld;
    Int64 FBaseValue = 0;
    Int64 FKeyValue = 0;
    std::string FLinkTo;
    std::string FMaster;
    std::string FGenerator;
    std::string FBaseFld;
    std::vector<TSyncParentInfo> FParents;
    std::vector<TDBSyncItem*> FDetails;
    TDBSyncItem* FLinkItem = nullptr;
    std::string FSyncMasterFldName;
    std::string FSyncIDFldName;
    std::string FPrefix;

private:
    enum TRunStatement : int { rsSelect, rsInsert, rsUpdate, rsDelete };
    // The statements with the row's id as given (a number, or a parameter).
    std::string SelectText(const std::string& vID, TSyncDirection vDirection) const;
    std::string UpdateText(const std::string& vID, TSyncDirection vDirection) const;
    std::string DeleteText(const std::string& vID, TSyncDirection vDirection) const;
    TkvcSQLCommand& RunCommand(TRunStatement vStatement, TSyncDirection vDirection);

    std::unique_ptr<TkvcSQLCommand> FRunCMD[4][2]; // by statement and direction
    TSyncApplied FLastApplied;
};

// Looks a row up on the slave by the table's natural key (its "Primary"
// fields) before a descendant adds it.
class TDBInfoSyncItem : public TDBSyncItem {
public:
    using TDBSyncItem::TDBSyncItem;
    std::string ClassName() const override { return "TDBInfoSyncItem"; }
    TkvcSQLCommand* FindKeyCMD() const { return FFindKeyCMD.get(); }

    void Init() override;
    void Finish() override;
    // True when the slave has no row of the writing command's natural key.
    bool DoBeforeAddRec(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting) override;

private:
    std::unique_ptr<TkvcSQLCommand> FFindKeyCMD;
};

// Shifts the key and base columns of an added row by the start values.
class TDBDataSyncItem : public TDBSyncItem {
public:
    using TDBSyncItem::TDBSyncItem;
    std::string ClassName() const override { return "TDBDataSyncItem"; }
    bool DoBeforeAddRec(TkvcSQLCommand& vReading, TkvcSQLCommand& vWriting) override;
};

// The child rows of a parent table: inserted with the parent, replaced
// wholesale when it is updated; its key column holds the parent's key.
class TDBDetailSyncItem : public TDBSyncItem {
public:
    using TDBSyncItem::TDBSyncItem;
    std::string ClassName() const override { return "TDBDetailSyncItem"; }
    void DoHandleIDs(Int64 vMasterSyncID, Int64 vSlaveSyncID, Int64 vMasterKey, Int64 vSlaveKey, TSyncAction vAction,
                     TSyncDirection vDirection) override;
};

// Keeps (master sync id, slave sync id, master key, slave key) of its rows,
// so that each sync id is looked up at most once per run.
class TDBCacheSyncItem : public TDBSyncItem {
public:
    TDBCacheSyncItem(TDBSyncManager* vManager, TprmSQLItem* vTable);
    ~TDBCacheSyncItem() override;
    std::string ClassName() const override { return "TDBCacheSyncItem"; }
    TSyncHash& Hash() const { return *FHash; }

    Int64 MaxKey = 0;

    void DoHandleIDs(Int64 vMasterSyncID, Int64 vSlaveSyncID, Int64 vMasterKey, Int64 vSlaveKey, TSyncAction vAction,
                     TSyncDirection vDirection) override;
    // A sync id the writing database lacks is not kept: it answers 0 until
    // the row arrives.
    Int64 SyncIDToID(Int64 vSyncID, TSyncDirection vDirection) override;

protected:
    std::unique_ptr<TSyncHashItem> CreateHash(Int64 vSyncID);

private:
    std::unique_ptr<TSyncHash> FHash;
};

// --- lists -------------------------------------------------------------------------------------

// Items listed, not owned.
class TDBSyncItemsList : public TprmObjectList<TDBSyncItem> {
public:
    explicit TDBSyncItemsList(bool vOwnsObjects = false) : TprmObjectList<TDBSyncItem>(vOwnsObjects) {}
    std::string ClassName() const override { return "TDBSyncItemsList"; }
    // The first item of the name (ASCII case ignored); nullptr for none or an empty name.
    TDBSyncItem* Find(const std::string& vName) const;
};

// The run's items, owned.
class TDBSyncItems : public TDBSyncItemsList {
public:
    explicit TDBSyncItems(TDBSyncManager* vManager) : TDBSyncItemsList(true), FManager(vManager) {}
    std::string ClassName() const override { return "TDBSyncItems"; }
    TDBSyncManager* Manager() const { return FManager; }

    // The item of the table, made once: of vItemClass, else of the class its
    // "SyncClass" names; listed before its links, details and references are
    // resolved, so that references leading back find it.
    TDBSyncItem* GetSyncHashItem(TprmSQLItem* vTable, TDBSyncItemClass vItemClass = nullptr);
    // Finish of every item in list order.
    void Finish();

private:
    // Sends a warning when vColumn of vItem refers to a synced table that is
    // no cache item: its reference reaches the other database untranslated.
    void WarnRawReference(const TDBSyncItem& vItem, const std::string& vColumn, const TDBSyncItem& vReferenced);

    TDBSyncManager* FManager;
};

// Items (not owned) with a name each at the same index.
class TDBCacheItemsList : public TDBSyncItemsList {
public:
    std::string ClassName() const override { return "TDBCacheItemsList"; }
    Integer Add(const std::string& vName, TDBSyncItem* vItem);
    TDBSyncItem* GetItem(Integer vIndex) const { return Items(vIndex); }
    void SetItem(Integer vIndex, TDBSyncItem* vItem) { SetItems(vIndex, vItem); }
    // Empty past the recorded names.
    std::string GetNames(Integer vIndex) const;

private:
    std::vector<std::string> FNames;
};

namespace prmSyncItems {
// The object at vIndex of the list when it is a cache item; nullptr otherwise.
TDBCacheSyncItem* GetCachees(Integer vIndex, const TStrings& vList);
// The name in double quotes as written (inner ones doubled), as every
// statement of a run writes names.
std::string QuotedName(const std::string& vName);
} // namespace prmSyncItems
