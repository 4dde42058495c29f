#include "framework/dbcontrols/prmTableGrids.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/db/kvcCommons.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <limits>

namespace {

bool IsHiddenColumn(const TprmCustomColumn& vColumn) {
    return !vColumn.Name().empty() && vColumn.Name().front() == '_';
}

// The value a cell holds as an id: its data, else its text as a number.
Int64 CellID(const TprmGridCell* vCell) {
    if (vCell == nullptr) return 0;
    if (const Integer data = vCell->GetAsData(); data != 0) return data;
    return rtl::StrToInt64Def(rtl::Trim(vCell->GetAsString()), 0);
}

void SetCellID(TprmGridCell* vCell, Int64 vID) {
    if (vCell == nullptr) return;
    if (vID >= std::numeric_limits<Integer>::min() && vID <= std::numeric_limits<Integer>::max())
        vCell->SetAsInteger(static_cast<Integer>(vID));
    else
        vCell->SetAsString(std::to_string(vID));
}

} // namespace

TprmTableGrid::TprmTableGrid() = default;
TprmTableGrid::~TprmTableGrid() = default;

void TprmTableGrid::ReadGrid() {
    ReadGrid(0, prmClasses::MakeParams());
}

TprmCustomColumn* TprmTableGrid::ColumnByName(std::string_view vFieldData) const {
    const std::string name = "col" + std::string(vFieldData);
    for (Integer i = 0; i < Columns()->Count(); ++i)
        if (TprmCustomColumn* column = Columns()->Column(i); rtl::SameText(column->Name(), name)) return column;
    return nullptr;
}

bool TprmTableGrid::AcceptDBAction(TprmDBAction vAction) {
    bool accept = true;
    DoAcceptDBAction(vAction, accept);
    return accept;
}

Int64 TprmTableGrid::DoNewID() {
    const TSQLText sql = NewIDSQL();
    if (sql.empty()) return 0;
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(sql, "get a new id for");
    if (!command->Execute(true)) return 0;
    return kvFields::ReadAsInt64(command->Fields()->Items(0));
}

bool TprmTableGrid::CheckRow(Integer vRow) {
    DoInitRowPostValidators(vRow);
    return prmEngines::Validator()->Validate();
}

// ---------------------------------------------------------------- statements

void TprmTableGrid::GatherSelect(TSQLGather& vGather) {
    GatherSQL(vGather);
    DoUpdateSelectGather(vGather);
}

TSQLText TprmTableGrid::DoGetSelectSQL() {
    TSQLGather gather;
    GatherSelect(gather);
    return gather.MakeSelectSQL(false, false);
}

void TprmTableGrid::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    if (vState != upsRead) TprmDBGrid::DoUpdateParams(vID, vCmd, vState);
}

TkvcSQLCommand& TprmTableGrid::RowCommand(std::unique_ptr<TkvcSQLCommand>& vCommand, bool vInsert) {
    if (!vCommand) {
        TSQLGather gather;
        GatherSQL(gather);
        vCommand = vInsert ? CreateCommand(gather.MakeInsertSQL(), "insert into")
                           : CreateCommand(gather.MakeUpdateSQL(), "update");
        vCommand->Prepare();
    }
    return *vCommand;
}

// ---------------------------------------------------------------- posting

Int64 TprmTableGrid::IDOfNewRow() {
    if (const Int64 id = NewID(); id != 0) return id;
    TprmCustomColumn* column = ColumnByName(IDFldText());
    return column == nullptr ? 0 : CellID(Columns()->GetCells(ActiveRow(), column->GetIndex()));
}

void TprmTableGrid::WriteRow(Int64 vID, TkvcSQLCommand& vCmd) {
    for (auto& [column, bound] : DBColumns()) {
        const std::string& field = bound->GetDBInfo()->FieldData;
        if (rtl::SameText(field, IDFldText())) {
            SetCellID(Columns()->GetForceCells(ActiveRow(), column->GetIndex()), vID);
            continue;
        }
        // A "_" column is left out of the statements unless a hook added its field.
        if (IsHiddenColumn(*column) && vCmd.Params().Param(field) == nullptr) continue;
        bound->WriteData(vCmd);
    }
}

void TprmTableGrid::PostRow(Integer vRow) {
    StartTransaction();
    try {
        SetActiveRow(vRow);
        Int64 id = Columns()->GetRowsTag(vRow);
        const bool updated = id != 0;
        TkvcSQLCommand& command = updated ? RowCommand(FUpdateCMD, false) : RowCommand(FInsertCMD, true);
        if (!updated) id = IDOfNewRow();
        WriteRow(id, command);
        UpdateCMDParams(id, command, upsWrite);
        command.Execute(false);
        // Waits for the server's answer, so that a refused row raises here.
        static_cast<void>(command.GetRowsChanged());
        Columns()->GetForceRows(vRow)->SetTag(id);
        DoCompletePost(ParentID, id, updated);
        StopTransaction(true);
    } catch (...) {
        StopTransaction(false);
        throw;
    }
}

void TprmTableGrid::ReadRow(Integer vRow) {
    const Int64 id = Columns()->GetRowsTag(vRow);
    if (id == 0) return;
    StartTransaction();
    try {
        TSQLGather gather;
        GatherSelect(gather);
        gather.FilterNumber(TSQLName(IDFldText()), id);
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeSelectSQL(false, false), "read");
        if (command->Execute(true)) {
            SetActiveRow(vRow);
            ReadColumns(*command);
            DoReadRow(*command);
        }
        command.reset();
        StopTransaction(true);
    } catch (...) {
        StopTransaction(false);
        throw;
    }
}

// ---------------------------------------------------------------- the grid

void TprmTableGrid::SetUpdateState(bool vUpdating) {
    TprmDBGrid::SetUpdateState(vUpdating);
    if (!vUpdating && Solid()) SetRows(RowCount() + 1);
}

bool TprmTableGrid::CanEdit(Integer vRow, Integer vCol) {
    if (!TprmDBGrid::CanEdit(vRow, vCol)) return false;
    SetActiveRow(vRow);
    return AcceptDBAction(Columns()->GetRowsTag(vRow) != 0 ? pdaEdit : pdaNew);
}

void TprmTableGrid::PostLeftRow(Integer vRow) {
    try {
        PostRow(vRow);
    } catch (...) {
        // The row shows what the table holds before the error is shown.
        try {
            ReadRow(vRow);
        } catch (const std::exception& e) {
            kvcCommons::LogFailure("Cannot read the row of \"" + Name() + "\" again: " + e.what());
        }
        SetModified(false);
        throw;
    }
    SetModified(false);
}

void TprmTableGrid::DoAcceptCurChange(Integer vOldRow, Integer vNewRow, Integer /*vOldCol*/, Integer /*vNewCol*/,
                                      bool& vAccept) {
    // Reading and filling move the cursor too: those are no user's leaving.
    if (vOldRow == vNewRow || IsUpdating()) return;
    if (Columns()->GetRows(vOldRow) == nullptr) return;
    if (Columns()->GetIsEmpty(vOldRow)) {
        // An empty row is dropped from the grid, never posted.
        Columns()->DeleteRow(vOldRow);
        Invalidate();
        return;
    }
    if (!Modified()) return;
    vAccept = CheckRow(vOldRow);
    if (vAccept) PostLeftRow(vOldRow);
}

// ---------------------------------------------------------------- deleting

void TprmTableGrid::DoCanDeleteRow(Integer vRow, bool& vAllowed) {
    TprmDBGrid::DoCanDeleteRow(vRow, vAllowed);
    vAllowed = vAllowed && FAllowDelete && AcceptDBAction(pdaDelete);
    if (!vAllowed) return;
    const Int64 id = Columns()->GetRows(vRow) == nullptr ? 0 : Columns()->GetRowsTag(vRow);
    // A row never stored has nothing to delete: refused without a question.
    if (id == 0) {
        vAllowed = false;
        return;
    }
    const std::string question =
        rtl::Format("%s [%d] ?{$t-}", {prmLangs::_("messages->msgDeleteRow"), static_cast<Integer>(vRow + 1)});
    if (!prmEngines::MsgWarning(question)) {
        vAllowed = false;
        return;
    }
    try {
        DeleteStoredRow(id);
    } catch (...) {
        vAllowed = false;
        throw;
    }
}

void TprmTableGrid::DeleteStoredRow(Int64 vID) {
    StartTransaction();
    try {
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
            prmSQL::FormatSQL("delete from %s\r\nwhere %s = %d", {TableName(), IDFld(), vID}), "delete a row of");
        command->Execute(false);
        static_cast<void>(command->GetRowsChanged());
        command.reset();
        StopTransaction(true);
    } catch (...) {
        StopTransaction(false);
        throw;
    }
}

// ---------------------------------------------------------------- variants

TSQLText TprmPGTableGrid::NewIDSQL() {
    if (IDGenNameText().empty()) return {};
    return prmSQL::FormatSQL("select nextval(%s)", {prmSQL::SQLStr(IDGenNameText())});
}

TSQLText TprmFBTableGrid::NewIDSQL() {
    if (IDGenNameText().empty()) return {};
    return prmSQL::FormatSQL("select gen_id(%s, 1) from rdb$database", {IDGenName()});
}

TSQLText TprmSQLiteTableGrid::NewIDSQL() {
    return prmSQL::FormatSQL("select coalesce(max(%s), 0)+1 from %s", {IDFld(), TableName()});
}
