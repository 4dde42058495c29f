/*
 * Leaving a modified row drives the write path: DoAcceptCurChange validates the row, PostLeftRow
 * calls PostRow, and the row's tag decides between insert and update. Reading keeps one version
 * text per id in FRowVersions; a later post compares it with the table's present state before
 * writing and replaces it afterwards. ReadColumns and WriteRow work on the active row, so
 * SetActiveRow has to run before them. The variants at the end supply only the statement for a new
 * id; when that is empty, the id comes from the grid's own id column.
 */
#include "framework/dbcontrols/prmTableGrids.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcCommons.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"
#include "platform/rtl/rtlUnicode.h"

#include <limits>

namespace {

bool IsHiddenColumn(const TprmCustomColumn& vColumn) {
    return !vColumn.Name().empty() && vColumn.Name().front() == '_';
}

// The value a cell holds as an id: its data, else its text as a number.
Int64 CellID(const TprmGridCell* vCell) {
    if (vCell == nullptr) return 0;
    // Data of 0 counts as no data, so the text decides; text that is not a number gives 0, which
    // IDOfNewRow passes on as no id.
    if (const Integer data = vCell->GetAsData(); data != 0) return data;
    return rtl::StrToInt64Def(rtl::Trim(vCell->GetAsString()), 0);
}

void SetCellID(TprmGridCell* vCell, Int64 vID) {
    if (vCell == nullptr) return;
    // An id outside the Integer range is kept as text instead of being cut: 3000000001 lies above
    // 2147483647 and becomes "3000000001", which CellID can parse again.
    if (vID >= std::numeric_limits<Integer>::min() && vID <= std::numeric_limits<Integer>::max())
        vCell->SetAsInteger(static_cast<Integer>(vID));
    else
        vCell->SetAsString(std::to_string(vID));
}

// The select's column holding a row's version.
const std::string RowVersionField = "row_version_";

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
    // Empty SQL and a statement without a row both end as 0, the sign for IDOfNewRow to look in
    // the id column.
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
    GatherRowSelect(gather);
    return gather.MakeSelectSQL(false, false);
}

void TprmTableGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // Versions of an earlier read go first, so that a post is not compared with a state from
    // before this read.
    FRowVersions.clear();
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(DoGetSelectSQL(), "read");
    UpdateCMDParams(vID, *command, upsRead);
    // Records are appended behind the rows already counted: with 2 rows present, the first record
    // goes to row 2.
    Integer row = RowCount();
    while (command->Fetch()) {
        SetActiveRow(row);
        const Int64 id = kvFields::ReadAsInt64(command->Field(IDFldText()));
        Columns()->GetForceRows(row)->SetTag(id);
        ReadColumns(*command);
        KeepRowVersion(id, *command);
        DoReadRow(*command);
        ++row;
    }
}

// ---------------------------------------------------------------- row versions

bool TprmTableGrid::Versioned() {
    if (!FVersioned) {
        TkvcSQLTransaction* transaction = Transaction();
        // Without a transaction the answer is false but not remembered, so a later call with a
        // transaction can still ask the table.
        if (transaction == nullptr) return false;
        FVersioned = prmDBCtrls::HasRowVersion(*transaction, TableName());
    }
    return *FVersioned;
}

void TprmTableGrid::GatherRowSelect(TSQLGather& vGather) {
    GatherSelect(vGather);
    if (Versioned()) vGather.RegisterField(TSQLText("%s.xmin::text"), {TableName()}, false, TSQLName(RowVersionField));
}

std::vector<std::string> TprmTableGrid::VersionFields() const {
    std::vector<std::string> fields;
    // KeepRowVersion and CurrentRowVersion both build their text from this list. Its fields and
    // their order must be the same in both, or an unchanged row would compare as changed.
    for (auto& [column, bound] : DBColumns())
        fields.push_back(bound->GetDBInfo()->FieldData);
    return fields;
}

void TprmTableGrid::KeepRowVersion(Int64 vID, TkvcSQLCommand& vCmd) {
    if (vID == 0) return;
    // The version field is present only when GatherRowSelect added it; otherwise the joined field
    // values take its place.
    if (TkvcField* version = vCmd.Field(RowVersionField))
        FRowVersions[vID] = version->GetAsText();
    else
        FRowVersions[vID] = prmDBCtrls::RowValuesText(vCmd, VersionFields());
}

std::optional<std::string> TprmTableGrid::CurrentRowVersion(Int64 vID, bool vLock) {
    if (Versioned()) return prmDBCtrls::ReadRowVersion(*Transaction(), TableName(), IDFld(), vID, vLock);
    TSQLGather gather;
    GatherSelect(gather);
    gather.FilterNumber(TSQLName(IDFldText()), vID);
    std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeSelectSQL(false, false), "read");
    if (!command->Execute(true)) return std::nullopt;
    return prmDBCtrls::RowValuesText(*command, VersionFields());
}

void TprmTableGrid::CheckRowVersion(Int64 vID) {
    const auto kept = FRowVersions.find(vID);
    if (kept == FRowVersions.end()) return; // never read here: nothing to compare
    // A deleted row has no current version, and an empty optional never equals a text, so deletion
    // is refused in the same way as a change.
    if (CurrentRowVersion(vID, true) == kept->second) return;
    FRowChanged = true;
    throw Exception(prmDBCtrls::RecordChangedText());
}

void TprmTableGrid::DoUpdateParams(Int64 vID, TkvcSQLCommand& vCmd, TUpdateParamsState vState) {
    if (vState != upsRead) TprmDBGrid::DoUpdateParams(vID, vCmd, vState);
}

TkvcSQLCommand& TprmTableGrid::RowCommand(std::unique_ptr<TkvcSQLCommand>& vCommand, bool vInsert) {
    if (!vCommand) {
        // This gathers with GatherSQL and not GatherSelect, so what DoUpdateSelectGather adds for
        // reading stays out of the written statements. The command is built and prepared once,
        // then reused for later rows with new parameter values.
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
        // The id goes into the grid's cell and not into the command here; PostRow hands it to
        // UpdateCMDParams right after this method.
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
    // PostLeftRow reads this flag after a failure, so a refusal of an earlier post must not
    // linger.
    FRowChanged = false;
    StartTransaction();
    Int64 id = 0;
    std::optional<std::string> keptVersion;
    try {
        SetActiveRow(vRow);
        id = Columns()->GetRowsTag(vRow);
        const bool updated = id != 0;
        if (updated) {
            // The copy is taken before anything can replace the entry, because the handler below
            // needs the old version when the post fails late.
            if (const auto kept = FRowVersions.find(id); kept != FRowVersions.end()) keptVersion = kept->second;
            // A row another user changed or deleted since it was read is not
            // overwritten; it stays locked until the post ends.
            CheckRowVersion(id);
        }
        TkvcSQLCommand& command = updated ? RowCommand(FUpdateCMD, false) : RowCommand(FInsertCMD, true);
        // A new id is requested only for an insert, and before WriteRow, which shows it in the id
        // column.
        if (!updated) id = IDOfNewRow();
        WriteRow(id, command);
        UpdateCMDParams(id, command, upsWrite);
        command.Execute(false);
        // Waits for the server's answer, so that a refused row raises here;
        // a row a rule or trigger dropped was not saved.
        if (command.GetRowsChanged() == 0)
            throw Exception(
                rtl::Format("Cannot save record %d of \"%s\": the database changed no row", {id, TableNameText()}));
        Columns()->GetForceRows(vRow)->SetTag(id);
        // The version this post leaves, for the row's next post.
        if (std::optional<std::string> version = CurrentRowVersion(id, false)) FRowVersions[id] = std::move(*version);
        // The hook runs before the transaction is ended, so an exception from it makes the whole
        // post fail, the row's own write included.
        DoCompletePost(ParentID, id, updated);
        StopTransaction(true);
    } catch (...) {
        // The version stored above belongs to a write that did not last. A stored row gets its
        // earlier version back, so its next post compares with what was read; an id without an
        // earlier version loses its entry.
        if (keptVersion)
            FRowVersions[id] = std::move(*keptVersion);
        else if (id != 0 && !FRowChanged)
            FRowVersions.erase(id);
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
        GatherRowSelect(gather);
        gather.FilterNumber(TSQLName(IDFldText()), id);
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(gather.MakeSelectSQL(false, false), "read");
        // When the record is gone, no row arrives and the grid row keeps its present values and
        // version.
        if (command->Execute(true)) {
            SetActiveRow(vRow);
            ReadColumns(*command);
            KeepRowVersion(id, *command);
            DoReadRow(*command);
        }
        // The command is released before the transaction it ran on is ended.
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
    // One row is added past the counted ones when updating ends: with 3 rows, SetRows receives 4.
    // Its tag is 0 until a post stores it.
    if (!vUpdating && Solid()) SetRows(RowCount() + 1);
}

bool TprmTableGrid::CanEdit(Integer vRow, Integer vCol) {
    if (!TprmDBGrid::CanEdit(vRow, vCol)) return false;
    // The row is made active before the hook is asked, so DoAcceptDBAction can look at the row in
    // question.
    SetActiveRow(vRow);
    return AcceptDBAction(Columns()->GetRowsTag(vRow) != 0 ? pdaEdit : pdaNew);
}

void TprmTableGrid::PostLeftRow(Integer vRow) {
    try {
        PostRow(vRow);
    } catch (...) {
        // Refused because another user changed the row: what the user typed
        // stays, and the row stays modified, until it is read again.
        if (FRowChanged) throw;
        // The row shows what the table holds before the error is shown.
        try {
            ReadRow(vRow);
        } catch (const std::exception& e) {
            // A failed second read is only logged. Once this inner handler is left, the rethrow
            // below passes on the error of the post and not this one.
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
    // A row the grid holds no object for has nothing to validate or post, and the checks below
    // need one.
    if (Columns()->GetRows(vOldRow) == nullptr) return;
    if (Columns()->GetIsEmpty(vOldRow)) {
        // An empty row is dropped from the grid, never posted.
        Columns()->DeleteRow(vOldRow);
        Invalidate();
        return;
    }
    if (!Modified()) return;
    // A failed check leaves vAccept false and the row modified, without touching the table. A
    // failed post leaves by exception instead.
    vAccept = CheckRow(vOldRow);
    if (vAccept) PostLeftRow(vOldRow);
}

// ---------------------------------------------------------------- deleting

void TprmTableGrid::DoCanDeleteRow(Integer vRow, bool& vAllowed) {
    TprmDBGrid::DoCanDeleteRow(vRow, vAllowed);
    // The checks stop at the first refusal, so the hook is not asked when deleting is switched
    // off, and the user is questioned only after both agree.
    vAllowed = vAllowed && FAllowDelete && AcceptDBAction(pdaDelete);
    if (!vAllowed) return;
    const Int64 id = Columns()->GetRows(vRow) == nullptr ? 0 : Columns()->GetRowsTag(vRow);
    // A row never stored has nothing to delete: refused without a question.
    if (id == 0) {
        vAllowed = false;
        return;
    }
    // Rows count from 0 but are shown from 1, so row 0 appears as [1].
    const std::string question =
        rtl::Format("%s [%d] ?{$t-}", {prmLangs::_("messages->msgDeleteRow"), static_cast<Integer>(vRow + 1)});
    if (!prmEngines::MsgWarning(question)) {
        vAllowed = false;
        return;
    }
    // If the delete raises, this guard withdraws the permission while the exception passes
    // through, so the grid keeps a row whose delete failed.
    const rtl::TScopeFail refuse([&vAllowed]() noexcept { vAllowed = false; });
    DeleteStoredRow(id);
}

void TprmTableGrid::DeleteStoredRow(Int64 vID) {
    StartTransaction();
    try {
        std::unique_ptr<TkvcSQLCommand> command = CreateCommand(
            prmSQL::FormatSQL("delete from %s\r\nwhere %s = %d", {TableName(), IDFld(), vID}), "delete a row of");
        command->Execute(false);
        // The count is fetched to wait for the server's answer, so a refused delete raises inside
        // the try. Its value is ignored: a record already gone counts as deleted.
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
    // No sequence name means no SQL, so DoNewID answers 0. The name is passed as a string literal
    // because nextval takes it as a value.
    if (IDGenNameText().empty()) return {};
    return prmSQL::FormatSQL("select nextval(%s)", {prmSQL::SQLStr(IDGenNameText())});
}

TSQLText TprmFBTableGrid::NewIDSQL() {
    // rdb$database holds a single row, so the generator advances once per statement: from
    // 3000000000 to 3000000001.
    if (IDGenNameText().empty()) return {};
    return prmSQL::FormatSQL("select gen_id(%s, 1) from rdb$database", {IDGenName()});
}

TSQLText TprmSQLiteTableGrid::NewIDSQL() {
    // Gaps are not filled: ids 1, 2 and 7 give 8. On an empty table max is null, and coalesce
    // turns this into 0 and the result into 1.
    return prmSQL::FormatSQL("select coalesce(max(%s), 0)+1 from %s", {IDFld(), TableName()});
}
