#pragma once

// The detail-row grid of a data form (unit prmDBGrids).
//
// TprmDBGrid holds the detail rows of a master record: the lines of a
// voucher, the items of a bill. It reads every row of a master id with one
// select and writes them back by deleting the stored rows and inserting the
// current ones, inside the transaction a descendant gives (GetTransaction).
// Its columns that implement IprmDBColumn (the database columns of unit
// prmDBColumns) are bound to one field of the detail table each and move the
// active row's value between the grid and a command.
//
// A column whose name begins with "_" is left out of the statements; it is
// read only when the select has its field and written only when the insert
// has its parameter (a descendant's DoGatherSQL may add it), so such a
// column never makes the save fail. Ids are 64-bit throughout: the master id,
// the row tags, the parent value and the keys the columns hold.
//
// A save never deletes what the grid did not read, nor what another user
// changed since: after a read that failed, a write for that master id raises
// until a read succeeds; and a write compares the stored rows of the master
// id with those it read (or last wrote), on PostgreSQL by their row version
// (xmin, the rows locked for the write), elsewhere by the values its select
// reads. When they differ, the write raises "prim->msgRecordChanged" ("The
// record was changed by another user: reload it") before it deletes anything,
// and the grid keeps its rows and its modified flag.
//
// Main thread only.

#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/params/kvrLists.h"
#include "framework/sql/prmSQL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TkvcSQLCommand;
class TkvcSQLTransaction;

enum TUpdateParamsState : int { upsRead, upsWrite, upsDelete };

// A grid column bound to one field of the detail table.
class IprmDBColumn {
public:
    static constexpr std::string_view IID = "{973BCA16-85CA-4851-838B-EB8D4E1F43ED}";
    // Binds the column; the grid uses TableName and FieldData.
    virtual void SetDBInfo(const TprmDBInfo& vInfo) = 0;
    virtual PDBInfo GetDBInfo() = 0;
    // The field's value of the command's current row into the active row's cell.
    virtual void ReadData(TkvcSQLCommand& vCmd) = 0;
    // The active row's cell into the command's parameter named like the field.
    virtual void WriteData(TkvcSQLCommand& vCmd) = 0;
    // A read of many rows of one command, from its first row on: the column
    // may find its fields in the row once, by their place, so that ReadData
    // of each row takes them from there rather than by name; EndRead forgets
    // them. ReadData outside the bracket, or of another command, finds its
    // fields by name. Nothing by default.
    virtual void BeginRead(TkvcSQLCommand& /*vCmd*/) {}
    virtual void EndRead() {}

protected:
    ~IprmDBColumn() = default;
};

class TprmDBGrid : public TprmGrid, public ISQLCommand {
public:
    TprmDBGrid();
    std::string ClassName() const override { return "TprmDBGrid"; }

    // The names as the statements write them (the SQL builder's quoting).
    TSQLText TableName() const { return prmSQL::GDBName(TSQLName(FTableName)); }
    void SetTableName(const std::string& Value) { FTableName = Value; }
    TSQLText ParentFld() const { return prmSQL::GDBName(TSQLName(FParentFld)); }
    void SetParentFld(const std::string& Value) { FParentFld = Value; }
    TSQLText IDFld() const { return prmSQL::GDBName(TSQLName(FIDFld)); }
    void SetIDFld(const std::string& Value) { FIDFld = Value; }
    TSQLText IDGenName() const { return prmSQL::GDBName(TSQLName(FIDGenName)); }
    void SetIDGenName(const std::string& Value) { FIDGenName = Value; }
    TSQLText ChainFld() const { return prmSQL::GDBName(TSQLName(FChainFld)); }
    void SetChainFld(const std::string& Value) { FChainFld = Value; }
    bool DenyAppend() const { return FDenyAppend; }
    void SetDenyAppend(bool Value) { FDenyAppend = Value; }
    bool DBReadOnly() const { return FDBReadOnly; }
    void SetDBReadOnly(bool Value) { FDBReadOnly = Value; }
    bool CustomReading() const { return FCustomReading; }
    void SetCustomReading(bool Value) { FCustomReading = Value; }

    TkvcSQLTransaction* Transaction() { return GetTransaction(); }
    // The data form the grid sits on; nullptr on another form or none.
    TprmDBForm* ParentDBForm() const { return prmDBCtrls::DBFormOf(this); }

    // Reads all rows of the master id (none for 0); the grid ends unmodified.
    void ReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    // Deletes the stored rows and inserts the current ones, when modified
    // (or ForceWriteGrid) and CanWriteData. A failure rolls back and keeps
    // the rows and the modified flag, so that the write can be repeated.
    // Raises, writing nothing, after a failed read of vID, and when the
    // stored rows changed since they were read (see the header).
    void WriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    // True when the grid's rows are its own (CustomReading off), then DoNeedDeleteItems.
    bool NeedDeleteItems(Int64 vID);
    // Closes an open cell editor, accepting it, then DoInitPostValidators.
    void InitPostValidators();
    // The first database column whose field or name equals vName, ASCII case ignored.
    TprmCustomColumn* FindDBColumn(std::string_view vName) const;

    // A column of that class, bound to vTable.vField when it is a database column.
    TprmCustomColumn* CreateDBColumn(const TprmColumnClass& vClass, const std::string& vName, const std::string& vTitle,
                                     Integer vWidth, const std::string& vTable, const std::string& vField);
    // Named "col" + field, titled with the field.
    TprmCustomColumn* CreateDBColumn(const TprmColumnClass& vClass, const std::string& vTable,
                                     const std::string& vField, Integer vWidth);
    // One column per field, in order.
    void CreateDBColumn(const TprmColumnClass& vClass, const std::string& vTable, Integer vWidth,
                        const std::vector<std::string>& vFields);
    template <std::derived_from<TprmCustomColumn> T>
    T* CreateDBColumn(const std::string& vTable, const std::string& vField, Integer vWidth) {
        return static_cast<T*>(CreateDBColumn(prmGrids::ColumnClassOf<T>(), vTable, vField, vWidth));
    }

    // ---- ISQLCommand
    // "#custom#" with CustomReading, else "" (the form's second pass).
    std::string GetDBField() override { return FCustomReading ? std::string(prmDBCtrls::CustomField) : std::string(); }
    void LoadSecurity(TPrivileges* vPrivileges) override { TprmGrid::LoadSecurity(vPrivileges); }
    // Only when visible: the form's gathered parameters (or an empty set)
    // with "_CMD" and "_Field", then ReadGrid.
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // Only when visible: the parameters with "_CMD", "_Param" and "_Transaction", then WriteGrid.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    // Every row cleared, unmodified.
    void ClearData() override;
    void UpdateReadOnly(bool Value) override { SetDBReadOnly(Value); }

    bool IsReadOnly() const override { return TprmGrid::IsReadOnly() || FDBReadOnly; }

protected:
    // ---- hooks
    // Sets the names and creates the columns; nothing in the base.
    virtual void InitDBInfo() {}
    virtual void StartTransaction();
    virtual void StopTransaction(bool vCommit);
    virtual void DoReadRow(TkvcSQLCommand& /*vCmd*/) {}
    // vIndex: the rows written before this one.
    virtual void DoWriteRow(Integer /*vIndex*/, TkvcSQLCommand& /*vCmd*/) {}
    // None in the base: a grid that reads or writes gives one.
    virtual TkvcSQLTransaction* GetTransaction() { return nullptr; }
    virtual void DoGatherSQL(TSQLGather& /*vGather*/) {}
    virtual bool CanReadData(Int64 vID) { return vID != 0; }
    virtual bool CanWriteData(Int64 vID) { return vID != 0; }
    // The master id into the IDFld parameter, ParentValue into the ParentFld one.
    virtual void DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState);
    virtual Int64 ParentValue() { return 0; }
    // The gathered select with the key fields as conditions.
    virtual TSQLText DoGetSelectSQL();
    virtual void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    virtual void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);
    virtual void DoNeedDeleteItems(Int64 /*vID*/, bool& /*vNeed*/) {}
    virtual bool ForceWriteGrid() { return false; }
    // Whether DoReadGrid takes its rows as the server sends them, where the
    // engine streams them (PostgreSQL), so that the grid fills while the
    // server still sends; a statement that a column or row hook runs on the
    // session meanwhile first reads the rest of the rows ahead. For grids of
    // many rows (a stream's reader costs more than it spares on a few); off
    // in the base.
    virtual bool StreamsRows() const { return false; }
    virtual void DoInitPostValidators() {}
    virtual void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);

    void CreateColumns() override;
    // After the grid's own notice: the data form enters editing.
    void DoModified() override;

    // The row statement: keys IDFld and ParentFld, ChainFld, the columns'
    // fields (not of "_" columns), ordered by IDFld, then DoGatherSQL.
    void GatherSQL(TSQLGather& vGather);
    // Prepares the command when needed, then DoUpdateParams.
    void UpdateCMDParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState);
    // A command on Transaction holding vSQL.
    std::unique_ptr<TkvcSQLCommand> CreateCommand(const TSQLText& vSQL, std::string_view vVerb);
    // The columns that implement IprmDBColumn, in column order.
    std::vector<std::pair<TprmCustomColumn*, IprmDBColumn*>> DBColumns() const;
    // Reads (writes) the active row through every database column; a "_"
    // column only when the command has its field (parameter).
    void ReadColumns(TkvcSQLCommand& vCmd);
    void WriteColumns(TkvcSQLCommand& vCmd);

    const std::string& TableNameText() const { return FTableName; }
    const std::string& IDFldText() const { return FIDFld; }
    const std::string& ParentFldText() const { return FParentFld; }
    const std::string& IDGenNameText() const { return FIDGenName; }
    const std::string& ChainFldText() const { return FChainFld; }

private:
    // vWork between StartTransaction and a commit; on an exception a
    // rollback, then vAfterFailure, and the exception goes on.
    void RunInTransaction(const std::function<void()>& vWork, const std::function<void()>& vAfterFailure);
    // The cursor to row 0 in vCol, row 0 active, DenyAppend's row count, the find text's first match.
    void AfterRead(Integer vCol);
    void RemoveEmptyLinesAfterFailure() noexcept;
    // IDFld or ParentFld (ASCII case ignored), which the row statement registers as keys.
    bool IsKeyField(const std::string& vField) const;
    // Sets the modified flag again after a failed write, without the form's notice.
    void RestoreModified(bool vModified);

    // ---- what the grid read, to refuse a save over rows changed since
    // How the stored rows are compared: by their PostgreSQL row version, or
    // by the values the grid's select reads. Decided at the first read.
    enum class TRowCompare { Unknown, RowVersion, Values };
    // A write for vID deletes the stored rows: the grid keeps what it read.
    bool TracksStoredRows(Int64 vID);
    TRowCompare RowCompare();
    // The stored rows of vID as compared, sorted; on PostgreSQL locked for
    // the write when vLock.
    std::vector<std::string> StoredRows(Int64 vID, bool vLock);
    // Raises "prim->msgRecordChanged" when vStored is neither what was read
    // nor what the stored rows were before the grid's last write.
    void CheckStoredRows(Int64 vID, const std::vector<std::string>& vStored);
    // DoReadGrid between the versions read before and the values it reads.
    void ReadStoredRows(Int64 vID, const std::shared_ptr<IMiscParams>& vParams);

    std::string FTableName;
    std::string FParentFld;
    std::string FIDFld;
    std::string FIDGenName;
    std::string FChainFld;
    bool FDenyAppend = false;
    bool FDBReadOnly = false;
    bool FCustomReading = false;
    bool FRestoringModified = false;

    // The master id whose last read failed (0: none).
    Int64 FUnreadID = 0;
    TRowCompare FRowCompare = TRowCompare::Unknown;
    // The rows of the values compared, gathered by DoReadGrid while set.
    std::vector<std::string>* FReadRows = nullptr;
    struct TStoredRows {
        bool Valid = false;
        Int64 ID = 0;
        Int64 Parent = 0;
        // As read, or as the last write left them.
        std::vector<std::string> Rows;
        // As they were before the last write, which stands until the
        // transaction it ran in commits: a rollback brings them back.
        bool HasPrior = false;
        std::vector<std::string> Prior;
    };
    TStoredRows FStored;
    // The memory of the rows and cells DoReadGrid makes: a new pool for each
    // read, whose memory goes with the last of its rows.
    kvrLists::TNodePoolOwner FNodePool;
};
