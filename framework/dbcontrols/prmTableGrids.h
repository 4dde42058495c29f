#pragma once

// The table grids (unit prmTableGrids): a database grid in which every row is
// one record of one table, edited in place.
//
// TprmTableGrid reads the whole table, posts a row as soon as the user leaves
// it (an update for a stored row, an insert for a new one), reads a row again
// when its post failed, and deletes a row from the table when the user
// deletes it; each in a transaction of its own. The data form reads it like
// its other grids but never writes it. A row's tag holds its record's 64-bit
// id (IDFld); a row with tag 0 is not stored yet. A column bound to field F is
// named "col" followed by F.
//
// A stored row is posted only when the table still holds it as it was read:
// on a PostgreSQL table by the row's version (xmin), elsewhere by the values
// of the grid's fields. A row another user changed or deleted is refused
// with the record-changed message and keeps what the user typed.
//
// The variants differ in how a new row's id is found: TprmPGTableGrid from a
// sequence, TprmFBTableGrid from a generator, TprmSQLiteTableGrid as the
// largest id plus one. Without a generator name (PostgreSQL, Firebird) the
// id is the value of the "col" + IDFld column, else 0.
//
// Main thread only.

#include "framework/dbcontrols/prmDBGrids.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TprmTableGrid : public TprmDBGrid {
public:
    TprmTableGrid();
    ~TprmTableGrid() override;
    std::string ClassName() const override { return "TprmTableGrid"; }

    bool MultiFindThread() const { return FMultiFindThread; }
    void SetMultiFindThread(bool Value) { FMultiFindThread = Value; }
    Integer ChainID() const { return FChainID; }
    void SetChainID(Integer Value) { FChainID = Value; }
    bool AllowDelete() const { return FAllowDelete; }
    void SetAllowDelete(bool Value) { FAllowDelete = Value; }
    // Handed to DoCompletePost.
    Int64 ParentID = 0;

    using TprmDBGrid::ReadGrid;
    // Every row of the table.
    void ReadGrid();
    // The first column, in column order, named "col" + vFieldData (ASCII case ignored); nullptr when none.
    TprmCustomColumn* ColumnByName(std::string_view vFieldData) const;
    // True unless DoAcceptDBAction vetoes.
    bool AcceptDBAction(TprmDBAction vAction);
    // A new record id from NewIDSQL on the grid's transaction; 0 without SQL or row.
    Int64 NewID() { return DoNewID(); }
    // DoInitRowPostValidators, then the validator: true when the row may be posted.
    virtual bool CheckRow(Integer vRow);
    // Inserts or updates the row in a transaction of its own; the row's tag becomes its id.
    virtual void PostRow(Integer vRow);
    // Reads the stored row again from the table; nothing for a row without id.
    virtual void ReadRow(Integer vRow);

    // Opens the editor only when the action (pdaEdit for a stored row,
    // pdaNew for a new one) is accepted; the row becomes the active one.
    bool CanEdit(Integer vRow, Integer vCol) override;

protected:
    virtual void DoCompletePost(Int64 /*vParentID*/, Int64 /*vID*/, bool /*vUpdated*/) {}
    // The statement answering a new id in its first column; none in the base.
    virtual TSQLText NewIDSQL() { return {}; }
    virtual Int64 DoNewID();
    virtual void DoUpdateSelectGather(TSQLGather& /*vGather*/) {}
    virtual void DoInitRowPostValidators(Integer /*vRow*/) {}
    virtual void DoAcceptDBAction(TprmDBAction /*vAction*/, bool& /*vAccept*/) {}

    void SetUpdateState(bool vUpdating) override;
    void DoAcceptCurChange(Integer vOldRow, Integer vNewRow, Integer vOldCol, Integer vNewCol, bool& vAccept) override;
    void DoCanDeleteRow(Integer vRow, bool& vAllowed) override;
    bool CanReadData(Int64 /*vID*/) override { return true; }
    bool CanWriteData(Int64 /*vID*/) override { return false; }
    // The id and parent for writes and deletes; nothing for reads.
    void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) override;
    // Every row of the table the hooks let through, ordered by IDFld (with
    // the rows' versions on a PostgreSQL table).
    TSQLText DoGetSelectSQL() override;
    // Each row tagged with its id, read by the columns, its version kept.
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

    // The row statement through DoUpdateSelectGather.
    void GatherSelect(TSQLGather& vGather);

private:
    // The prepared insert (update) command of the row statement, made on first use.
    TkvcSQLCommand& RowCommand(std::unique_ptr<TkvcSQLCommand>& vCommand, bool vInsert);
    // A new row's id: NewID, else the "col" + IDFld column's value.
    Int64 IDOfNewRow();
    // The ID column's cells take the id; the others write theirs into vCmd.
    void WriteRow(Int64 vID, TkvcSQLCommand& vCmd);
    // The post of a row left; a failed one reads the row again first.
    void PostLeftRow(Integer vRow);
    void DeleteStoredRow(Int64 vID);
    // Whether the table's rows carry a version (asked once).
    bool Versioned();
    // The row statement with the rows' versions when the table has them.
    void GatherRowSelect(TSQLGather& vGather);
    // The fields whose values stand for a row's version without one.
    std::vector<std::string> VersionFields() const;
    // The version of the command's current row, kept under vID.
    void KeepRowVersion(Int64 vID, TkvcSQLCommand& vCmd);
    // The version of row vID as the table holds it now (locked with vLock).
    std::optional<std::string> CurrentRowVersion(Int64 vID, bool vLock);
    // Raises the refusal when row vID changed since it was read.
    void CheckRowVersion(Int64 vID);

    bool FMultiFindThread = false;
    Integer FChainID = 0;
    bool FAllowDelete = true;
    std::unique_ptr<TkvcSQLCommand> FInsertCMD;
    std::unique_ptr<TkvcSQLCommand> FUpdateCMD;
    std::unique_ptr<TkvcSQLCommand> FDeleteCMD; // for descendants
    std::optional<bool> FVersioned;
    // The rows' versions as read or posted, by id.
    std::unordered_map<Int64, std::string> FRowVersions;
    // The last post was refused because another user changed its row.
    bool FRowChanged = false;
};

// New ids from the sequence IDGenName ("select nextval('…')").
class TprmPGTableGrid : public TprmTableGrid {
public:
    std::string ClassName() const override { return "TprmPGTableGrid"; }

protected:
    TSQLText NewIDSQL() override;
};

// New ids from the generator IDGenName, quoted as a name.
class TprmFBTableGrid : public TprmTableGrid {
public:
    std::string ClassName() const override { return "TprmFBTableGrid"; }

protected:
    TSQLText NewIDSQL() override;
};

// New ids as the table's largest IDFld plus one (1 for an empty table).
class TprmSQLiteTableGrid : public TprmTableGrid {
public:
    std::string ClassName() const override { return "TprmSQLiteTableGrid"; }

protected:
    TSQLText NewIDSQL() override;
};
