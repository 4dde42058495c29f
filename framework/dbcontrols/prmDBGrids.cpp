#include "framework/dbcontrols/prmDBGrids.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/db/kvcCommons.h"
#include "base/db/kvcPostgre.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace {

bool IsHiddenColumn(const TprmCustomColumn& vColumn) {
    return !vColumn.Name().empty() && vColumn.Name().front() == '_';
}

std::shared_ptr<IMiscParams> CopyParams(const std::shared_ptr<IMiscParams>& vParams) {
    return vParams ? prmClasses::MakeParams(vParams.get(), vParams->GetName()) : prmClasses::MakeParams();
}

} // namespace

TprmDBGrid::TprmDBGrid() {
    SetRows(9999);
}

void TprmDBGrid::CreateColumns() {
    TprmGrid::CreateColumns();
    InitDBInfo();
}

void TprmDBGrid::DoModified() {
    TprmGrid::DoModified();
    if (FRestoringModified || TprmGrid::IsReadOnly()) return;
    if (TprmDBForm* form = ParentDBForm()) form->Edit();
}

// ---------------------------------------------------------------- columns

TprmCustomColumn* TprmDBGrid::CreateDBColumn(const TprmColumnClass& vClass, const std::string& vName,
                                             const std::string& vTitle, Integer vWidth, const std::string& vTable,
                                             const std::string& vField) {
    Columns()->SetItemClass([&vClass] { return vClass.Make(); });
    auto* column = static_cast<TprmCustomColumn*>(Columns()->New());
    Columns()->SetItemClass([] { return std::make_unique<TprmColumn>(); });
    column->SetTitle(vTitle);
    column->SetWidth(vWidth);
    column->SetName(vName);
    if (auto* bound = dynamic_cast<IprmDBColumn*>(column))
        bound->SetDBInfo(prmDBCtrls::MakeDBInfo(vTable, vField, std::string()));
    return column;
}

TprmCustomColumn* TprmDBGrid::CreateDBColumn(const TprmColumnClass& vClass, const std::string& vTable,
                                             const std::string& vField, Integer vWidth) {
    return CreateDBColumn(vClass, "col" + vField, vField, vWidth, vTable, vField);
}

void TprmDBGrid::CreateDBColumn(const TprmColumnClass& vClass, const std::string& vTable, Integer vWidth,
                                const std::vector<std::string>& vFields) {
    for (const std::string& field : vFields)
        CreateDBColumn(vClass, vTable, field, vWidth);
}

std::vector<std::pair<TprmCustomColumn*, IprmDBColumn*>> TprmDBGrid::DBColumns() const {
    std::vector<std::pair<TprmCustomColumn*, IprmDBColumn*>> result;
    for (Integer i = 0; i < Columns()->Count(); ++i) {
        TprmCustomColumn* column = Columns()->Column(i);
        if (auto* bound = dynamic_cast<IprmDBColumn*>(column)) result.emplace_back(column, bound);
    }
    return result;
}

TprmCustomColumn* TprmDBGrid::FindDBColumn(std::string_view vName) const {
    for (auto& [column, bound] : DBColumns())
        if (rtl::SameText(bound->GetDBInfo()->FieldData, vName) || rtl::SameText(column->Name(), vName)) return column;
    return nullptr;
}

namespace {

// The database columns that read the command's rows: a "_" column only when
// the select has its field.
std::vector<IprmDBColumn*> ReadingColumns(const std::vector<std::pair<TprmCustomColumn*, IprmDBColumn*>>& vColumns,
                                          TkvcSQLCommand& vCmd) {
    std::vector<IprmDBColumn*> reading;
    reading.reserve(vColumns.size());
    for (const auto& [column, bound] : vColumns)
        if (!IsHiddenColumn(*column) || vCmd.Field(bound->GetDBInfo()->FieldData) != nullptr) reading.push_back(bound);
    return reading;
}

} // namespace

void TprmDBGrid::ReadColumns(TkvcSQLCommand& vCmd) {
    for (IprmDBColumn* bound : ReadingColumns(DBColumns(), vCmd))
        bound->ReadData(vCmd);
}

void TprmDBGrid::WriteColumns(TkvcSQLCommand& vCmd) {
    for (auto& [column, bound] : DBColumns()) {
        if (IsHiddenColumn(*column) && vCmd.Params().Param(bound->GetDBInfo()->FieldData) == nullptr) continue;
        bound->WriteData(vCmd);
    }
}

// ---------------------------------------------------------------- statements

bool TprmDBGrid::IsKeyField(const std::string& vField) const {
    return (!FIDFld.empty() && rtl::SameText(vField, FIDFld)) ||
           (!FParentFld.empty() && rtl::SameText(vField, FParentFld));
}

void TprmDBGrid::GatherSQL(TSQLGather& vGather) {
    vGather.Clear();
    vGather.Create(TSQLName(FTableName));
    if (!FIDFld.empty()) vGather.RegisterField(TSQLName(FIDFld), true);
    if (!FParentFld.empty()) vGather.RegisterField(TSQLName(FParentFld), true);
    if (!FChainFld.empty()) vGather.RegisterField(TSQLName(FChainFld));
    if (!FIDFld.empty()) vGather.RegisterOrder(TSQLName(FIDFld), false);
    // A column bound to a key field (a table grid's "col" + IDFld) reads and
    // writes the key registered above: registered twice, the field would
    // make the insert fail.
    for (auto& [column, bound] : DBColumns()) {
        const std::string& field = bound->GetDBInfo()->FieldData;
        if (IsHiddenColumn(*column) || IsKeyField(field)) continue;
        vGather.RegisterField(TSQLName(field));
    }
    DoGatherSQL(vGather);
}

TSQLText TprmDBGrid::DoGetSelectSQL() {
    TSQLGather gather;
    GatherSQL(gather);
    return gather.MakeSelectSQL(true, false);
}

std::unique_ptr<TkvcSQLCommand> TprmDBGrid::CreateCommand(const TSQLText& vSQL, std::string_view vVerb) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot " + std::string(vVerb) + " \"" + Name() + "\": the grid has no transaction");
    return transaction->CreateCommand(vSQL.str());
}

void TprmDBGrid::UpdateCMDParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    if (!vCmd.Prepared()) vCmd.Prepare();
    DoUpdateParams(vID, vCmd, vState);
}

void TprmDBGrid::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState /*vState*/) {
    if (!FIDFld.empty())
        if (TkvcParam* param = vCmd.Params().Param(TSQLName(FIDFld).ParamName())) param->SetAsInt64(vID);
    if (!FParentFld.empty())
        if (TkvcParam* param = vCmd.Params().Param(TSQLName(FParentFld).ParamName())) param->SetAsInt64(ParentValue());
}

// ---------------------------------------------------------------- transaction

void TprmDBGrid::StartTransaction() {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr)
        throw Exception("Cannot start the transaction of \"" + Name() + "\": the grid has no transaction");
    transaction->Start();
}

// A rollback that fails after a failed statement (the session was lost)
// goes to the log: the statement's error is the one the caller sees.
void TprmDBGrid::StopTransaction(bool vCommit) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) return;
    if (vCommit) {
        if (transaction->Failed())
            transaction->Rollback();
        else
            transaction->Commit();
        return;
    }
    try {
        if (transaction->Active()) transaction->Rollback();
    } catch (const std::exception& e) {
        kvcCommons::LogFailure("Cannot roll back the transaction of \"" + Name() + "\": " + e.what());
    }
}

void TprmDBGrid::RunInTransaction(const std::function<void()>& vWork, const std::function<void()>& vAfterFailure) {
    StartTransaction();
    try {
        vWork();
        StopTransaction(true);
    } catch (...) {
        StopTransaction(false);
        vAfterFailure();
        throw;
    }
}

// ---------------------------------------------------------------- reading

void TprmDBGrid::ReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const Integer oldCol = CurCol();
    const Integer oldRow = CurRow();
    {
        const prmGrids::TUpdateScope update(*this);
        // Always, also when the read raised: back to the remembered cell,
        // clamped to what the grid now has.
        const prmDBCtrls::TScopeEnd restore([this, oldRow, oldCol] {
            SetCurCol(std::clamp(oldCol, 0, std::max(0, VisibleCount() - 1)));
            SetCurRow(std::clamp(oldRow, 0, std::max(0, RowCount() - 1)));
        });
        Clear();
        FStored = {};
        FUnreadID = 0;
        if (CanReadData(vID)) {
            // Until the read has succeeded, the rows of vID are not all in the grid.
            FUnreadID = vID;
            RunInTransaction([&] { ReadStoredRows(vID, vParams); }, [&] { AfterRead(oldCol); });
            FUnreadID = 0;
            AfterRead(oldCol);
        }
    }
    SetModified(false);
    if (OnRowChanged) OnRowChanged(this, -1, CurRow());
    DoRowChanged(-1, CurRow());
}

// The rows of vID, and how they stand in the database, so that a write can
// tell whether another user changed them since. The row versions are read
// before the rows: a change between the two refuses the next write, rather
// than letting it overwrite the change.
void TprmDBGrid::ReadStoredRows(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    const bool track = TracksStoredRows(vID);
    const TRowCompare compare = track ? RowCompare() : TRowCompare::Unknown;
    std::vector<std::string> rows;
    if (compare == TRowCompare::RowVersion) rows = StoredRows(vID, false);
    if (compare == TRowCompare::Values) FReadRows = &rows;
    const prmDBCtrls::TScopeEnd done([this] { FReadRows = nullptr; });
    DoReadGrid(vID, CopyParams(vParams));
    // The base DoReadGrid gathers the values it read and lets go of the
    // list; a descendant that reads by itself leaves it, and nothing is kept.
    const bool known = compare == TRowCompare::RowVersion || (compare == TRowCompare::Values && FReadRows == nullptr);
    if (!known) return;
    std::sort(rows.begin(), rows.end());
    FStored = {true, vID, ParentValue(), std::move(rows), false, {}};
}

void TprmDBGrid::AfterRead(Integer vCol) {
    SetCurCell(0, std::max(vCol, 0), false, false);
    if (TprmCustomColumn* column = CurColumn(); column != nullptr && RowCount() > 0) {
        SetActiveRow(0);
        column->RowChanged(0, 0);
    }
    if (FDenyAppend) SetRows(RowCount());
    if (!FindText().empty()) DoFindFirst();
}

void TprmDBGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // The rows are made in a pool of their own, which bumps where the heap
    // would look for room, and which the rows give back as they go; the rows
    // of an earlier read keep theirs until they go.
    FNodePool.Renew();
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(DoGetSelectSQL(), "read");
    if (StreamsRows())
        if (auto* streaming = dynamic_cast<TkvcPGCommand*>(command.get())) streaming->SetSingleRowMode(true);
    UpdateCMDParams(vID, *command, upsRead);
    Integer row = RowCount();
    std::vector<std::string>* values = FReadRows;
    // The columns and the select's fields stay the same from row to row:
    // which columns read, and where their fields stand in the row, is
    // settled at the first row.
    const std::vector<std::pair<TprmCustomColumn*, IprmDBColumn*>> columns = DBColumns();
    std::vector<IprmDBColumn*> reading;
    TprmDBFieldPlaces key;
    const prmDBCtrls::TScopeEnd forget([&reading] {
        for (IprmDBColumn* bound : reading)
            bound->EndRead();
    });
    bool first = true;
    while (command->Fetch()) {
        if (first) {
            reading = ReadingColumns(columns, *command);
            for (IprmDBColumn* bound : reading)
                bound->BeginRead(*command);
            key.Begin(*command, FIDFld, {});
        }
        first = false;
        const Int64 tag = FIDFld.empty() ? 0 : kvFields::ReadAsInt64(key.Field(*command, FIDFld));
        {
            // The row and its cells, and nothing the columns' reading makes.
            const kvrLists::TNodePoolScope pool(FNodePool.Pool());
            SetActiveRow(row);
            Columns()->GetForceRows(row)->SetTag(tag);
        }
        if (values != nullptr) values->push_back(prmDBCtrls::RowValuesText(*command));
        for (IprmDBColumn* bound : reading)
            bound->ReadData(*command);
        DoReadRow(*command);
        ++row;
    }
    if (values != nullptr) FReadRows = nullptr;
}

// ---------------------------------------------------------------- rows changed since

bool TprmDBGrid::TracksStoredRows(Int64 vID) {
    return !FTableName.empty() && !FIDFld.empty() && CanWriteData(vID) && NeedDeleteItems(vID);
}

TprmDBGrid::TRowCompare TprmDBGrid::RowCompare() {
    if (FRowCompare == TRowCompare::Unknown) {
        TkvcSQLTransaction* transaction = Transaction();
        if (transaction == nullptr) return TRowCompare::Values;
        FRowCompare =
            prmDBCtrls::HasRowVersion(*transaction, TableName()) ? TRowCompare::RowVersion : TRowCompare::Values;
    }
    return FRowCompare;
}

// On PostgreSQL the versions of the rows the delete removes (its keys, no
// join, no filter); elsewhere the rows the grid's select reads.
std::vector<std::string> TprmDBGrid::StoredRows(Int64 vID, bool vLock) {
    std::vector<std::string> rows;
    if (RowCompare() == TRowCompare::RowVersion) {
        TSQLGather gather;
        gather.Create(TSQLName(FTableName));
        if (!FIDFld.empty()) gather.RegisterField(TSQLName(FIDFld), true);
        if (!FParentFld.empty()) gather.RegisterField(TSQLName(FParentFld), true);
        gather.RegisterField(TSQLName("cast(xmin as text)"), false, TSQLName("kv_row_version"));
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeSelectSQL(true, vLock), "read");
        UpdateCMDParams(vID, *command, upsDelete);
        while (command->Fetch())
            rows.push_back(kvFields::ReadAsString(command->Field("kv_row_version")));
    } else {
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(DoGetSelectSQL(), "read");
        UpdateCMDParams(vID, *command, upsRead);
        while (command->Fetch())
            rows.push_back(prmDBCtrls::RowValuesText(*command));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TprmDBGrid::CheckStoredRows(Int64 vID, const std::vector<std::string>& vStored) {
    if (!FStored.Valid || FStored.ID != vID || FStored.Parent != ParentValue()) return;
    if (vStored == FStored.Rows || (FStored.HasPrior && vStored == FStored.Prior)) return;
    throw Exception(prmDBCtrls::RecordChangedText());
}

// ---------------------------------------------------------------- writing

void TprmDBGrid::WriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) {
    if (!(Modified() || ForceWriteGrid()) || !CanWriteData(vID)) return;
    // The delete would remove rows the grid does not hold.
    if (FUnreadID != 0 && FUnreadID == vID)
        throw Exception("Cannot save the rows of \"" + Name() + "\": they were not all read; reload the record");
    const bool modified = Modified();
    const bool track = TracksStoredRows(vID);
    std::vector<std::string> before;
    std::vector<std::string> after;
    // A statement's error may first show at the commit: the flag is cleared
    // only after it.
    RunInTransaction(
        [&] {
            const std::shared_ptr<IMiscParams> params = CopyParams(vParams);
            if (track) {
                // Locked on PostgreSQL, so that nobody changes them between
                // the comparison and the delete.
                before = StoredRows(vID, true);
                CheckStoredRows(vID, before);
            }
            DeleteItems(vID, params);
            try {
                DoWriteGrid(vID, params);
            } catch (...) {
                RemoveEmptyLinesAfterFailure();
                throw;
            }
            RemoveEmptyLines();
            if (track) after = StoredRows(vID, false);
        },
        [&] { RestoreModified(modified); });
    // The rows as written; as they were before stand too, in case the
    // transaction this write joined rolls back.
    if (track) FStored = {true, vID, ParentValue(), std::move(after), true, std::move(before)};
    SetModified(false);
}

void TprmDBGrid::RemoveEmptyLinesAfterFailure() noexcept {
    try {
        RemoveEmptyLines();
    } catch (const std::exception& e) {
        kvcCommons::LogFailure("Cannot remove the empty rows of \"" + Name() + "\": " + e.what());
    }
}

// Ending an update (the removal of the empty lines) clears the grid's
// modified flag: a failed write must leave it as it was.
void TprmDBGrid::RestoreModified(bool vModified) {
    if (!vModified || Modified()) return;
    FRestoringModified = true;
    const prmDBCtrls::TScopeEnd done([this] { FRestoringModified = false; });
    SetModified(true);
}

void TprmDBGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TSQLGather gather;
    GatherSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeInsertSQL(), "write");
    UpdateCMDParams(vID, *command, upsWrite);
    Integer written = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (Columns()->GetIsEmpty(row)) continue;
        WriteColumns(*command);
        DoWriteRow(written, *command);
        ++written;
        // Again on the prepared statement: closing would unprepare it and
        // lose the master id.
        command->Execute(false);
    }
    // Waits for the server's answers, so that a row it refused raises here,
    // inside the grid's write, even when the transaction is the data form's
    // and commits later.
    if (written > 0) static_cast<void>(command->GetRowsChanged());
}

bool TprmDBGrid::NeedDeleteItems(Int64 vID) {
    bool need = GetDBField().empty();
    DoNeedDeleteItems(vID, need);
    return need;
}

void TprmDBGrid::DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    if (!NeedDeleteItems(vID)) return;
    TSQLGather gather;
    GatherSQL(gather);
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeDeleteSQL(), "delete the rows of");
    UpdateCMDParams(vID, *command, upsDelete);
    command->Execute(false);
    static_cast<void>(command->GetRowsChanged());
}

void TprmDBGrid::InitPostValidators() {
    if (Editing()) CloseEdit(true, gmNone);
    DoInitPostValidators();
}

// ---------------------------------------------------------------- the data form

void TprmDBGrid::ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) {
    if (!Visible()) return;
    TprmDBForm* form = ParentDBForm();
    std::shared_ptr<IMiscParams> params = form ? form->GatherParams() : prmClasses::MakeParams();
    params->GetParam("_CMD")->SetAsObject(vCmd);
    params->GetParam("_Field")->SetAsObject(vField);
    ReadGrid(vID, params);
}

void TprmDBGrid::WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) {
    if (!Visible()) return;
    TprmDBForm* form = ParentDBForm();
    std::shared_ptr<IMiscParams> params = form ? form->GatherParams() : prmClasses::MakeParams();
    params->GetParam("_CMD")->SetAsObject(vCmd);
    params->GetParam("_Param")->SetAsObject(vParam);
    params->GetParam("_Transaction")->SetAsObject(vTransaction);
    WriteGrid(vID, params);
}

void TprmDBGrid::ClearData() {
    {
        const prmGrids::TUpdateScope update(*this);
        Clear();
    }
    SetModified(false);
}
